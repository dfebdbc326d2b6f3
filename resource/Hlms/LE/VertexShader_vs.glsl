// Lit-environment material system, vertex stage: screen-space renderables whose positions are
// in clip space already (the composite quad is a full-screen triangle).
layout(location = 0) in vec4 vertex;
#ifndef LE_Transparent_blend
layout(location = 8) in vec2 uv0;
out vec2 psUv;
#endif
layout(location = 15) in uint drawId;
flat out uint psDrawId;

void main()
{
    gl_Position = vec4(vertex.xy, 0.0, 1.0);
    psDrawId = drawId;
#ifndef LE_Transparent_blend
    psUv = uv0;
#endif
}
