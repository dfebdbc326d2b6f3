/*
 * Turns two constant tables of sleeve dimensions into catalogue records and picks the sleeve for a
 * bar. Each table row passes through one converter at program start, and the search then walks the
 * finished records from the smallest inner radius upwards. The tables therefore have to stay
 * sorted by their last column, and a new size must go into both of them together with the shared
 * size constant.
 */
#include "catalogue/GroutSleeveCatalogue.h"

#include <cmath>
#include <cstddef>

namespace zel {

namespace {

// The values are positional: buildCatalogue assigns them in row order, so moving a column means
// changing both places.
struct SleeveRow {
    const char* name;
    float values[11];
};

// Taking the rows as a reference to an array of fixed length makes a longer or shorter table fail
// to compile, so the loop stays inside both arrays.
GroutSleeveCatalogue buildCatalogue(const SleeveRow (&rows)[kGroutSleeveCatalogueSize])
{
    GroutSleeveCatalogue catalogue;
    for (size_t i = 0; i < catalogue.size(); ++i) {
        GroutSleeveProperty& p = catalogue[i];
        const SleeveRow& r = rows[i];
        p.name = r.name;
        p.heightTotal = r.values[0];
        p.heightTop = r.values[1];
        p.outSideRadius_top = r.values[2];
        p.outSideRadius_bottom = r.values[3];
        p.rebarLengthTop = r.values[4];
        p.rebarLengthBottom = r.values[5];
        p.groutMargin_Top = r.values[6];
        p.groutMargin_Bottom = r.values[7];
        p.groutRadius_Top = r.values[8];
        p.groutRadius_Bottom = r.values[9];
        // The last column is the one the search compares; for "GT25" it is 0.0125, half of a 25 mm
        // bar.
        p.insideRadius = r.values[10];
    }
    return catalogue;
}

// clang-format off
constexpr SleeveRow kHalfRows[kGroutSleeveCatalogueSize] = {
    {"GT12", {0.14f,  0.021f, 0.014f, 0.016f,  0.019f,  0.096f, 0.036f, 0.03f, 0.009f, 0.009f, 0.006f}},
    {"GT14", {0.156f, 0.022f, 0.016f, 0.017f,  0.02f,   0.112f, 0.037f, 0.03f, 0.009f, 0.009f, 0.007f}},
    {"GT16", {0.174f, 0.025f, 0.017f, 0.019f,  0.022f,  0.128f, 0.04f,  0.03f, 0.009f, 0.009f, 0.008f}},
    {"GT18", {0.193f, 0.029f, 0.017f, 0.02f,   0.0255f, 0.144f, 0.042f, 0.03f, 0.009f, 0.009f, 0.009f}},
    {"GT20", {0.211f, 0.031f, 0.017f, 0.021f,  0.028f,  0.16f,  0.045f, 0.03f, 0.009f, 0.009f, 0.01f}},
    {"GT22", {0.23f,  0.034f, 0.019f, 0.0225f, 0.0305f, 0.176f, 0.049f, 0.03f, 0.009f, 0.009f, 0.011f}},
    {"GT25", {0.256f, 0.036f, 0.02f,  0.025f,  0.033f,  0.2f,   0.051f, 0.03f, 0.009f, 0.009f, 0.0125f}},
    {"GT28", {0.292f, 0.042f, 0.022f, 0.028f,  0.0385f, 0.224f, 0.058f, 0.03f, 0.009f, 0.009f, 0.014f}},
    {"GT32", {0.33f,  0.048f, 0.025f, 0.0315f, 0.044f,  0.256f, 0.064f, 0.03f, 0.009f, 0.009f, 0.016f}},
    {"GT36", {0.387f, 0.056f, 0.03f,  0.0365f, 0.0515f, 0.306f, 0.071f, 0.03f, 0.009f, 0.009f, 0.018f}},
    {"GT40", {0.426f, 0.06f,  0.033f, 0.04f,   0.056f,  0.34f,  0.076f, 0.03f, 0.009f, 0.009f, 0.02f}},
};

// "GT32H" really has the margin and opening of the smaller sizes, unlike its neighbours.
constexpr SleeveRow kFullRows[kGroutSleeveCatalogueSize] = {
    {"GT12H", {0.21f,  0.f, 0.f, 0.016f,  0.092f, 0.092f, 0.028f, 0.03f,  0.009f, 0.0125f, 0.006f}},
    {"GT14H", {0.23f,  0.f, 0.f, 0.017f,  0.11f,  0.11f,  0.028f, 0.03f,  0.009f, 0.0125f, 0.007f}},
    {"GT16H", {0.256f, 0.f, 0.f, 0.019f,  0.12f,  0.12f,  0.028f, 0.03f,  0.009f, 0.0125f, 0.008f}},
    {"GT18H", {0.29f,  0.f, 0.f, 0.02f,   0.14f,  0.14f,  0.028f, 0.03f,  0.009f, 0.0125f, 0.009f}},
    {"GT20H", {0.32f,  0.f, 0.f, 0.021f,  0.152f, 0.152f, 0.028f, 0.03f,  0.009f, 0.0125f, 0.01f}},
    {"GT22H", {0.35f,  0.f, 0.f, 0.0225f, 0.167f, 0.167f, 0.028f, 0.03f,  0.009f, 0.0125f, 0.011f}},
    {"GT25H", {0.4f,   0.f, 0.f, 0.025f,  0.192f, 0.192f, 0.028f, 0.03f,  0.009f, 0.0125f, 0.0125f}},
    {"GT28H", {0.505f, 0.f, 0.f, 0.031f,  0.245f, 0.245f, 0.028f, 0.046f, 0.008f, 0.0125f, 0.014f}},
    {"GT32H", {0.51f,  0.f, 0.f, 0.0315f, 0.247f, 0.247f, 0.028f, 0.03f,  0.009f, 0.0125f, 0.016f}},
    {"GT36H", {0.63f,  0.f, 0.f, 0.037f,  0.305f, 0.305f, 0.028f, 0.046f, 0.008f, 0.0125f, 0.018f}},
    {"GT40H", {0.7f,   0.f, 0.f, 0.041f,  0.34f,  0.34f,  0.028f, 0.046f, 0.008f, 0.0125f, 0.02f}},
};
// clang-format on

}  // namespace

// The row tables are compile-time constants and thus ready before this runs; static initialisers
// in other source files can't count on finding the catalogues filled.
const GroutSleeveCatalogue HalfGroutSleeveCatalogue = buildCatalogue(kHalfRows);
const GroutSleeveCatalogue FullGroutSleeveCatalogue = buildCatalogue(kFullRows);

// The 1e-4 allowance absorbs float rounding: 0.0125 gives index 6, while 0.013 exceeds 0.0126 and
// goes on to index 7.
int32_t groutSleeveIndexForRadius(const GroutSleeveCatalogue& catalogue, float barRadius)
{
    // Ascending inner radii: the first record that is not clearly smaller than the bar fits it.
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (!(barRadius > catalogue[i].insideRadius + 1e-4f))
            return int32_t(i);
    // Reached when the bar is larger than the biggest sleeve, so the caller gets a valid index
    // even though nothing fits.
    return int32_t(catalogue.size()) - 1;
}

}  // namespace zel
