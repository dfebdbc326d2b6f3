// Drawing-style material system, pixel stage. The normal pass writes the colour; the see-through
// pass writes colour times alpha and alpha to the first surface (whose blend adds the colours
// and multiplies the alpha channel by 1 - alpha) and alpha to the second (summed).
flat in vec4 psColour;
#ifdef RequestGeometryShader
noperspective in float dashDistance;
flat in float dashScale;
#endif

#if defined(DR_GUIElementImage) && defined(num_textures)
in vec2 psUv;
layout(binding = 1) uniform sampler2D textureMaps;
#endif

#if defined(DR_GUIElementTEXT) && defined(num_textures)
in vec3 psUvw;
layout(binding = 1) uniform sampler2DArray textureMaps;

// Coverage of a glyph from its distance field: the median of the three channels is the
// distance, 0.5 on the outline and above it inside; one screen pixel of it is blended.
float glyphCoverage()
{
    vec3 s = texture(textureMaps, psUvw).rgb;
    float d = max(min(s.r, s.g), min(max(s.r, s.g), s.b)) - 0.5;
    float w = max(fwidth(d), 1e-4);
    return clamp(d / w + 0.5, 0.0, 1.0);
}
#endif

layout(location = 0) out vec4 outColour;
#ifdef DRPass_Transparent
layout(location = 1) out float outAlpha;
#endif

// Pattern of a line style in pixels: dash, gap, dot, gap (dot 0 for plain dashes).
vec4 dashPattern()
{
#if defined(DR_Shap_Dotline)
    return vec4(2.0, 4.0, 0.0, 0.0);
#elif defined(DR_Shap_Dashline)
    return vec4(10.0, 6.0, 0.0, 0.0);
#elif defined(DR_Shap_LongDashline)
    return vec4(24.0, 6.0, 0.0, 0.0);
#elif defined(DR_Shap_DashDotline)
    return vec4(12.0, 4.0, 2.0, 4.0);
#else
    return vec4(24.0, 4.0, 2.0, 4.0);
#endif
}

bool inGap(float d)
{
    vec4 p = dashPattern();
    float period = p.x + p.y + p.z + p.w;
    float t = mod(d, period);
    return (t >= p.x && t < p.x + p.y) || t >= p.x + p.y + p.z;
}

void main()
{
#if defined(DR_DashDiscard) && defined(RequestGeometryShader)
    if (inGap(dashDistance / dashScale))
        discard;
#elif defined(DR_DashDiscard_lowShader)
    // Without the geometry stage the distance along the line is not known: a screen-space
    // pattern along the diagonal gives the same rhythm for lines in every direction.
    if (inGap(gl_FragCoord.x + gl_FragCoord.y))
        discard;
#endif
    vec4 colour = psColour;
#if defined(DR_GUIElementImage) && defined(num_textures)
    colour *= texture(textureMaps, psUv);
#endif
#if defined(DR_GUIElementTEXT) && defined(num_textures)
    colour.a *= glyphCoverage();
#endif
#if defined(DR_GUIElementTEXT) || defined(DR_GUIElementFrame) || defined(DR_GUIElementCart)
    // Overlay quads blend by their alpha; what is not covered writes neither colour nor depth.
    if (colour.a < 0.004)
        discard;
#endif
#ifdef DRPass_Transparent
    outColour = vec4(colour.rgb * colour.a, colour.a);
    outAlpha = colour.a;
#elif defined(DR_GUIElementTEXT) || defined(DR_GUIElementFrame) || defined(DR_GUIElementCart)
    outColour = colour;
#else
    outColour = vec4(colour.rgb, 1.0);
#endif
}
