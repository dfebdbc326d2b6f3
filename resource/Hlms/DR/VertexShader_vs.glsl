// Drawing-style material system, vertex stage. The pass buffer holds the camera of the render
// package; each draw has one word (material slot, own-colour switch, record offset) and a
// record in the per-draw texture buffer: own colour SC, three world matrix rows, then SSI and
// LS for lines and bars. The fourth position component carries an integer code.
layout(std140, binding = 0) uniform PassBuffer
{
    mat4 view;
    mat4 proj;
    mat4 invView;
    mat4 viewProj;
    mat4 reserved;
    vec4 cameraPos;
    vec4 cameraDir;  // w: sub-pass bits (integer bits)
    vec4 cameraUp;
    vec4 pixelInfo;  // world units per pixel, that times proj[2][2], 1 / width, 1 / height
    vec4 background;
} pass;

layout(std140, binding = 2) uniform DrawBuffer
{
    uvec4 draws[4096];
} perDraw;

layout(std140, binding = 1) uniform MaterialBuffer
{
    vec4 colours[materials_per_buffer];
} materials;

layout(binding = 0) uniform samplerBuffer perDrawData;

layout(location = 0) in vec4 vertex;
#if !defined(DR_ShapLine) && !defined(DR_ControlPoint2D) && !defined(DR_StakeOut_line) && !defined(DR_StakeOutLowShader_line)
layout(location = 1) in vec3 normal;
#define HAS_NORMAL 1
#endif
// Bars: the first two frame vectors (normal and diffuse slots) are the bar's two radius
// vectors across its axis; their length is the bar radius.
#if defined(DR_StakeOutLowShader_mesh) || defined(DR_StakeOutLowShader_line)
#define BAR_TUBE_CPU 1
#endif
#if defined(BAR_TUBE_CPU) || defined(DR_StakeOut_mesh)
#ifndef HAS_NORMAL
layout(location = 1) in vec3 normal;
#endif
layout(location = 2) in vec3 barV;
#endif
#ifdef BAR_TUBE_CPU
// Axis direction and the vertex role: low 8 bits role (0-3 segment corners, 4 + k ring
// vertex k), top 8 bits the number of ring vertices.
layout(location = 4) in vec4 tubeTangent;
#endif
#if defined(DR_ControlPoint2D)
layout(location = 2) in vec3 pointColour;
#endif
layout(location = 15) in uint drawId;
// Overlay quads (text glyphs, frames and panels, cursor and selection): a colour per vertex;
// glyphs also carry their atlas cell (u, v, page). Screen elements are placed in device space
// by their node alone and drawn in front of everything.
#if defined(DR_GUIElementTEXT) || defined(DR_GUIElementFrame) || defined(DR_GUIElementCart)
#define DR_GUI_QUADS 1
layout(location = 2) in vec4 guiColour;
#endif
#if defined(DR_GUIElementTEXT) && defined(num_textures)
layout(location = 8) in vec3 glyphUvw;
out vec3 psUvw;
#endif
#if defined(DR_GUIElementImage) && defined(num_textures)
layout(location = 8) in vec3 uv0;
out vec2 psUv;
#endif

#ifdef RequestGeometryShader
out VertexData
{
    vec4 colour;
    vec4 clip;
    flat int code;
    float lineScale;
    vec4 world;  // w: bar radius
} vsOut;
#else
flat out vec4 psColour;
#endif

vec4 drawColour(uint word, vec4 sc)
{
    vec4 c = materials.colours[word & 511u];
    // Objects showing a colour of their own pass it per draw; the datablock keeps the alpha.
    if (((word >> 9) & 1u) != 0u && sc.a != 0.0)
        c.rgb = sc.rgb;
    return c;
}

void main()
{
    uint word = perDraw.draws[drawId].x;
    int record = int(word >> 10);
    vec4 sc = texelFetch(perDrawData, record);
    mat4 world = transpose(mat4(texelFetch(perDrawData, record + 1), texelFetch(perDrawData, record + 2),
                                texelFetch(perDrawData, record + 3), vec4(0.0, 0.0, 0.0, 1.0)));
    vec4 worldPos = world * vec4(vertex.xyz, 1.0);
#ifdef BAR_TUBE_CPU
    {
        uint roleWord = floatBitsToUint(tubeTangent.w);
        uint role = roleWord & 255u;
        uint ringCount = max(roleWord >> 24, 1u);
        vec3 u = mat3(world) * normal;
        vec3 v = mat3(world) * barV;
        vec3 d = mat3(world) * tubeTangent.xyz;
        if (role < 4u) {
            // Segment corners: the tube's silhouette, a ribbon facing the camera.
            vec3 side = cross(d, pass.cameraDir.xyz);
            side = length(side) > 1e-6 ? normalize(side) * length(u) : u;
            worldPos.xyz += role < 2u ? side : -side;
        } else {
            float a = 6.2831853 * float(role - 4u) / float(ringCount);
            worldPos.xyz += u * cos(a) + v * sin(a);
        }
    }
#endif
    vec4 colour = drawColour(word, sc);
    int code = floatBitsToInt(vertex.w);
#if defined(DR_ControlPoint2D)
    colour.rgb = pointColour;
#endif
#ifdef OverideConflictColour
    // Bars in a clash carry flag 1 in their run code (256 + flags): shown in the clash colour.
    if ((code & 1) != 0)
        colour.rgb = vec3(1.0, 0.0, 0.0);
#endif
    vec4 clip = pass.viewProj * worldPos;
#ifdef DR_GUI_QUADS
    colour = vec4(guiColour.rgb * colour.rgb, guiColour.a);
#ifdef DR_GUIElement2D
    // Render textures are drawn upside down; the projection's y sign says which way is up.
    clip = vec4(worldPos.x, worldPos.y * (pass.proj[1][1] < 0.0 ? -1.0 : 1.0), -1.0, 1.0);
#endif
#ifndef DR_GUIElementTEXT
    // Panels and selections lie a hair behind the glyphs of their element.
    clip.z += 2e-5 * clip.w;
#endif
#endif
#if defined(DR_ControlPoint2D_lowShader)
    // Marker corners: every vertex sits at the point; the corner number spreads them round it.
    int corner = code >> 16;
    int shape = code & 127;
    int corners = shape == 0 ? 3 : ((shape == 6 || shape == 12 || shape == 13) ? 16 : 4);
    float angle = 6.2831853 * float(corner % corners) / float(corners) + 0.7853982;
    vec2 offset = vec2(cos(angle), sin(angle)) * 5.0 * 2.0 * vec2(pass.pixelInfo.z, pass.pixelInfo.w);
    clip.xy += offset * clip.w;
#endif
#if defined(HAS_NORMAL) && !defined(DRPass_Transparent) && defined(DR_Lit)
    vec3 n = normalize(mat3(world) * normal);
    colour.rgb *= 0.75 + 0.25 * abs(dot(n, -pass.cameraDir.xyz));
#endif
#ifdef RequestGeometryShader
    vsOut.colour = colour;
    vsOut.clip = clip;
    vsOut.code = code;
    vsOut.lineScale = texelFetch(perDrawData, record + 4).y;
#if defined(DR_StakeOut_mesh)
    vsOut.world = vec4(worldPos.xyz, length(mat3(world) * normal));
#else
    vsOut.world = vec4(worldPos.xyz, 0.0);
#endif
#else
    psColour = colour;
#endif
#if defined(DR_GUIElementImage) && defined(num_textures)
    psUv = uv0.xy;
#endif
#if defined(DR_GUIElementTEXT) && defined(num_textures)
    psUvw = glyphUvw;
#endif
    gl_Position = clip;
}
