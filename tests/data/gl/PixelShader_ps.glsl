#ifdef test_broken
#error this variant is broken on purpose
#endif
flat in vec4 psColour;
layout(location = 0) out vec4 outColour;
#ifdef test_mrt
// Second surface of a multiple render target: the alpha alone.
layout(location = 1) out float outAlpha;
#endif

void main()
{
    outColour = psColour;
#ifdef test_mrt
    outAlpha = psColour.a;
#endif
}
