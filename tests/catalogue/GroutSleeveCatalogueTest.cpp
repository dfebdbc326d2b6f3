/*
 * Checks the two built-in tables of grout sleeves, half and full, and the lookup that picks an
 * entry by bar radius. The tables run in parallel, so one index names the same bar size in both.
 * Custom sleeves are kept apart from them as records of a property library, and a new record
 * starts with the values of the GT16 half sleeve.
 */
#include "catalogue/GroutSleeveCatalogue.h"

#include <gtest/gtest.h>

#include "catalogue/PropertyLibrary.h"

namespace zel {
namespace {

// Gathers the lengths into one array so that a whole row can be compared at once. The expected
// rows below are written in this order, so a change here must be made there too. Name and comment
// are left out.
std::array<float, 11> valuesOf(const GroutSleeveProperty& p)
{
    return {p.heightTotal,    p.heightTop,         p.outSideRadius_top, p.outSideRadius_bottom,
            p.rebarLengthTop, p.rebarLengthBottom, p.groutMargin_Top,   p.groutMargin_Bottom,
            p.groutRadius_Top, p.groutRadius_Bottom, p.insideRadius};
}

TEST(GroutSleeveCatalogue, NamesOrderAndRows)
{
    const char* half[] = {"GT12", "GT14", "GT16", "GT18", "GT20", "GT22", "GT25", "GT28", "GT32", "GT36", "GT40"};
    for (int i = 0; i < kGroutSleeveCatalogueSize; ++i) {
        EXPECT_EQ(HalfGroutSleeveCatalogue[size_t(i)].name, half[i]);
        EXPECT_EQ(FullGroutSleeveCatalogue[size_t(i)].name, std::string(half[i]) + "H");
        EXPECT_TRUE(HalfGroutSleeveCatalogue[size_t(i)].comment.empty());
        if (i > 0) {
            // The sizes rise strictly, so the first entry wide enough for a bar is also the
            // smallest one.
            EXPECT_LT(HalfGroutSleeveCatalogue[size_t(i - 1)].insideRadius, HalfGroutSleeveCatalogue[size_t(i)].insideRadius);
            EXPECT_LT(FullGroutSleeveCatalogue[size_t(i - 1)].insideRadius, FullGroutSleeveCatalogue[size_t(i)].insideRadius);
        }
        // Full-grouted sleeves have no upper part and equal insertion lengths.
        const GroutSleeveProperty& full = FullGroutSleeveCatalogue[size_t(i)];
        EXPECT_EQ(full.heightTop, 0.0f);
        EXPECT_EQ(full.outSideRadius_top, 0.0f);
        EXPECT_EQ(full.rebarLengthTop, full.rebarLengthBottom);
        EXPECT_EQ(full.insideRadius, HalfGroutSleeveCatalogue[size_t(i)].insideRadius);
    }
    // Index 3 is GT18, whose inside radius of 0.009 m is half of 18 mm. The comparison is exact,
    // since both sides come from the same float literals.
    EXPECT_EQ(valuesOf(HalfGroutSleeveCatalogue[3]),
              (std::array<float, 11>{0.193f, 0.029f, 0.017f, 0.02f, 0.0255f, 0.144f, 0.042f, 0.03f, 0.009f, 0.009f, 0.009f}));
    EXPECT_EQ(valuesOf(HalfGroutSleeveCatalogue[10]),
              (std::array<float, 11>{0.426f, 0.06f, 0.033f, 0.04f, 0.056f, 0.34f, 0.076f, 0.03f, 0.009f, 0.009f, 0.02f}));
    // "GT32H" keeps the smaller sizes' margin and opening between two neighbours that differ.
    EXPECT_EQ(FullGroutSleeveCatalogue[7].groutMargin_Bottom, 0.046f);
    EXPECT_EQ(FullGroutSleeveCatalogue[8].groutMargin_Bottom, 0.03f);
    EXPECT_EQ(FullGroutSleeveCatalogue[8].groutRadius_Top, 0.009f);
    EXPECT_EQ(FullGroutSleeveCatalogue[9].groutMargin_Bottom, 0.046f);
    EXPECT_EQ(FullGroutSleeveCatalogue[9].groutRadius_Top, 0.008f);
}

TEST(GroutSleeveCatalogue, IndexForBarRadius)
{
    struct Case {
        float barDiameterMm;
        int32_t index;
    };
    // 30 mm has no entry and moves up to GT32 at index 8. Bars thinner than 12 mm, zero included,
    // give the first entry, and those thicker than 40 mm stay at the last one, so the index is
    // always usable.
    const Case cases[] = {{28, 7}, {30, 8}, {10, 0}, {12, 0}, {50, 10}, {40, 10}, {25, 6},
                          {14.1f, 1},  // within 1e-4 m of 14 mm
                          {14.3f, 2},  // between 14 and 16: the larger
                          {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barDiameterMm);
        // Dividing by 2000 turns a diameter in millimetres into a radius in metres: 28 becomes
        // 0.014, and 14.1 becomes 0.00705, just 0.05 mm above the radius of GT14.
        float radius = c.barDiameterMm / 2000.0f;
        EXPECT_EQ(groutSleeveIndexForRadius(HalfGroutSleeveCatalogue, radius), c.index);
        EXPECT_EQ(groutSleeveIndexForRadius(FullGroutSleeveCatalogue, radius), c.index);
    }
}

TEST(GroutSleeveCatalogue, NewLibraryRecordTakesTheValuesOfGT16)
{
    // Only a name is given, so every length compared here comes from the constructor.
    GroutSleeveProperty fresh("mine");
    EXPECT_EQ(valuesOf(fresh), valuesOf(HalfGroutSleeveCatalogue[2]));
    EXPECT_EQ(fresh.comment, HalfGroutSleeveCatalogue[2].comment);
}

TEST(GroutSleeveCatalogue, CustomSleevesLiveInTheSettingCollection)
{
    PropertyLibrary& library = getSettingCollection(kPropertyGroutSleeve);
    // Both accessors return the same object, so a sleeve added through one is found through the
    // other.
    EXPECT_EQ(&library, &getPropertyLibrary(kPropertyGroutSleeve));
    // The library outlives the test, so it is emptied here and again at the end to keep records
    // from passing between tests.
    library.clear();
    // The library hands out base-class pointers. The cast gives null for a record of another type,
    // and the assertion stops the test before it is dereferenced.
    auto record = std::dynamic_pointer_cast<GroutSleeveProperty>(library.getOrCreate("custom"));
    ASSERT_TRUE(record);
    EXPECT_EQ(valuesOf(*record), valuesOf(HalfGroutSleeveCatalogue[2]));
    EXPECT_EQ(getGroutSleeveProperty("custom"), record);
    EXPECT_FALSE(getGroutSleeveProperty("GT16"));  // catalogue entries are not library records
    library.clear();
}

}  // namespace
}  // namespace zel
