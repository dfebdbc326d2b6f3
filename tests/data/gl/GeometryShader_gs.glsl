// Passes triangles through unchanged; only there to show that a requested stage is built.
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec4 vsColour[];
flat out vec4 psColour;

void main()
{
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        psColour = vsColour[i];
        EmitVertex();
    }
    EndPrimitive();
}
