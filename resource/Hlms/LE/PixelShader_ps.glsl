// Lit-environment material system, pixel stage. The composite reads the see-through pass: the
// first surface holds the sum of colour x alpha in rgb and the product of (1 - alpha) in a, the
// second the sum of alpha. The mean colour goes out with alpha = the product, which the blend
// (source x (1 - alpha) + destination x alpha) lays over the image.
layout(std140, binding = 0) uniform PassBuffer
{
    vec4 unused[31];
    vec4 viewportSize;
    vec4 tail;
} pass;

layout(std140, binding = 2) uniform DrawBuffer
{
    vec4 constants[4096];
} perDraw;

flat in uint psDrawId;
layout(location = 0) out vec4 outColour;

#ifdef LE_Transparent_blend
layout(binding = 1) uniform sampler2D accumColour;
layout(binding = 2) uniform sampler2D accumAlpha;
#else
in vec2 psUv;
#if defined(num_textures)
layout(binding = 1) uniform sampler2D textureMaps[num_textures];
#endif
#endif

void main()
{
#ifdef LE_Transparent_blend
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(accumColour, p, 0);
    float alphaSum = texelFetch(accumAlpha, p, 0).r;
    vec3 colour = alphaSum > 0.0 ? sum.rgb / alphaSum : vec3(0.0);
    outColour = vec4(colour, sum.a);
#else
#if defined(num_textures)
    outColour = texture(textureMaps[0], psUv) * perDraw.constants[psDrawId];
#else
    outColour = perDraw.constants[psDrawId];
#endif
#endif
}
