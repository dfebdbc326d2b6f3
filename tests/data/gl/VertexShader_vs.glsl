// Test material system: positions through the pass's view-projection and the draw's world
// matrix; the colour comes from the material buffer slot named in the draw record.
layout(std140, binding = 0) uniform PassBuffer
{
    mat4 viewProj;
} pass;

struct DrawRecord
{
    mat4 world;
    uvec4 info;  // x: material slot, y: texel of the draw's tint, z: clip-space input, w: flip y
};
layout(std140, binding = 2) uniform DrawBuffer
{
    DrawRecord draws[256];
} perDraw;

layout(std140, binding = 1) uniform MaterialBuffer
{
    vec4 colours[materials_per_buffer];
} materials;

layout(binding = 0) uniform samplerBuffer perDrawTint;

layout(location = 0) in vec4 vertex;
layout(location = 15) in uint drawId;

#ifdef RequestGeometryShader
out vec4 vsColour;
#define outColour vsColour
#else
flat out vec4 psColour;
#define outColour psColour
#endif

void main()
{
    if (perDraw.draws[drawId].info.z != 0u) {
        gl_Position = vec4(vertex.x, perDraw.draws[drawId].info.w != 0u ? -vertex.y : vertex.y, vertex.z, 1.0);
    } else {
        gl_Position = pass.viewProj * (perDraw.draws[drawId].world * vec4(vertex.xyz, 1.0));
    }
    outColour = materials.colours[perDraw.draws[drawId].info.x] *
                texelFetch(perDrawTint, int(perDraw.draws[drawId].info.y));
}
