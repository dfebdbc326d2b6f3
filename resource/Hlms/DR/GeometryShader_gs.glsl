// Drawing-style material system, geometry stage: dashed CAD lines get their distance along the
// line in pixels; control points become a small square of lines; stake-out bars pass through.
layout(std140, binding = 0) uniform PassBuffer
{
    mat4 view;
    mat4 proj;
    mat4 invView;
    mat4 viewProj;
    mat4 reserved;
    vec4 cameraPos;
    vec4 cameraDir;
    vec4 cameraUp;
    vec4 pixelInfo;
    vec4 background;
} pass;

in VertexData
{
    vec4 colour;
    vec4 clip;
    flat int code;
    float lineScale;
    vec4 world;
} gsIn[];

flat out vec4 psColour;
noperspective out float dashDistance;
flat out float dashScale;

#if defined(DR_ControlPoint2D)
layout(points) in;
layout(line_strip, max_vertices = 5) out;
void main()
{
    vec4 c = gsIn[0].clip;
    vec2 halfSize = 4.0 * vec2(pass.pixelInfo.z, pass.pixelInfo.w) * 2.0 * c.w;
    vec2 corners[5] = vec2[5](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0), vec2(-1.0, -1.0));
    for (int i = 0; i < 5; ++i) {
        psColour = gsIn[0].colour;
        dashDistance = 0.0;
        dashScale = 1.0;
        gl_Position = vec4(c.xy + corners[i] * halfSize, c.zw);
        EmitVertex();
    }
    EndPrimitive();
}
#elif defined(DR_StakeOut_mesh)
// A bar segment becomes the tube's silhouette: a ribbon of the bar's diameter facing the camera.
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
void main()
{
    vec3 d = gsIn[1].world.xyz - gsIn[0].world.xyz;
    vec3 side = cross(d, pass.cameraDir.xyz);
    side = length(side) > 1e-6 ? normalize(side) : vec3(0.0);
    for (int i = 0; i < 2; ++i) {
        for (int s = 0; s < 2; ++s) {
            psColour = gsIn[i].colour;
            dashDistance = 0.0;
            dashScale = 1.0;
            vec3 p = gsIn[i].world.xyz + side * gsIn[i].world.w * (s == 0 ? 1.0 : -1.0);
            gl_Position = pass.viewProj * vec4(p, 1.0);
            EmitVertex();
        }
    }
    EndPrimitive();
}
#else
layout(lines) in;
layout(line_strip, max_vertices = 2) out;
void main()
{
    vec2 size = vec2(1.0 / pass.pixelInfo.z, 1.0 / pass.pixelInfo.w);
    vec2 a = gsIn[0].clip.xy / gsIn[0].clip.w * 0.5 * size;
    vec2 b = gsIn[1].clip.xy / gsIn[1].clip.w * 0.5 * size;
    float length = distance(a, b);
    for (int i = 0; i < 2; ++i) {
        psColour = gsIn[i].colour;
        dashDistance = i == 0 ? 0.0 : length;
        dashScale = gsIn[i].lineScale > 0.0 ? gsIn[i].lineScale : 1.0;
        gl_Position = gsIn[i].clip;
        EmitVertex();
    }
    EndPrimitive();
}
#endif
