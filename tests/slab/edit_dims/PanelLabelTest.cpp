// The panel's parameter label text and label elements.
#include <gtest/gtest.h>

#include <string>

#include "../region_core/RegionFixture.h"
#include "foundation/RebarGrades.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

// One row of the label table. Weight is in kilograms and lengths are in metres, while the text
// shows tonnes and millimetres: 0.06 and 0.07 print as 60+70, and a diameter of 0.008 at a spacing
// of 0.2 prints as 8@200.
struct LabelCase {
    const char* name;
    int32_t slabType;
    float weightKg;
    float panel, topping;
    // A second diameter (dx2, dz2) of 0 means that the first one is printed alone.
    float dx, dx2, sx, dz, dz2, sz;
    std::string trussSpec;
    bool nonStandard;
    // Expected text with "%g" standing for the grade symbol; the numbers were written by
    // Python's format ("{:.3f}", "{:.0f}") of the same values.
    std::string expected;
};

// Fills in each "%g" mark. The search resumes behind the inserted symbol, so a symbol that held
// "%g" itself could not make the loop run for ever.
std::string withGrade(std::string text, const std::string& grade)
{
    for (size_t p = text.find("%g"); p != std::string::npos; p = text.find("%g", p + grade.size()))
        text.replace(p, 2, grade);
    return text;
}

TEST(PanelParameterLabel, TextsByCase)
{
    // 1234.5678 kg rounds to 1.235t and 0.4 kg to 0.000t. The diameters 0.008 and 0.00805 differ
    // by 0.00005, less than 0.0001, so just one is printed. The non-standard type 2 row prints its
    // size in place of the bar lines. With an empty truss spec the type 1 texts still end in a
    // line break.
    const std::vector<LabelCase> cases = {
        {"type 0 with truss spec", 0, 1250.0f, 0.06f, 0.07f, 0.008f, 0, 0.2f, 0.008f, 0, 0.15f, "A80", false,
         "W=1.250t\n60+70\n%g8@200\n%g8@150\nA80"},
        {"weight rounding", 0, 1234.5678f, 0.06f, 0.07f, 0.008f, 0, 0.2f, 0.008f, 0, 0.15f, "B90", false,
         "W=1.235t\n60+70\n%g8@200\n%g8@150\nB90"},
        {"second diameters", 1, 980.0f, 0.07f, 0.08f, 0.01f, 0.008f, 0.18f, 0.008f, 0.012f, 0.2f, "", false,
         "W=0.980t\n70+80\n%g10/8@180\n%g8/12@200\n"},
        {"second diameter equal within 0.0001", 1, 0.4f, 0.06f, 0.07f, 0.008f, 0.00805f, 0.2f, 0.008f, 0, 0.2f,
         "", false, "W=0.000t\n60+70\n%g8@200\n%g8@200\n"},
        {"type 2 non-standard width", 2, 2000.0f, 0.06f, 0.07f, 0.008f, 0, 0.2f, 0.008f, 0, 0.2f, "", true,
         "W=2.000t\n60+70\n2400 X 3000"},
    };
    // The index must agree with the steelGradeIndex set in the loop, or the expected texts would
    // carry another grade's symbol.
    const std::string g = rebarGradeSymbolCad(2);
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        plateSetting s;
        s.slabType = c.slabType;
        s.steelGradeIndex = 2;
        s.panelThickness = c.panel;
        s.toppingThickness = c.topping;
        s.bottomBarDiameterX = c.dx;
        s.bottomBarDiameterX2 = c.dx2;
        s.bottomBarSpacingX = c.sx;
        s.bottomBarDiameterZ = c.dz;
        s.bottomBarDiameterZ2 = c.dz2;
        s.bottomBarSpacingZ = c.sz;
        s.trussSpecName = c.trussSpec;
        // The size 2.4 by 3.0 is passed for each row but shows up just in the non-standard one, as
        // 2400 X 3000.
        EXPECT_EQ(slabParameterLabelText(s, c.weightKg, c.nonStandard, 2.4f, 3.0f), withGrade(c.expected, g));
    }
}

TEST(PanelParameterLabel, TypeTwoStandardWidthShowsTcBars)
{
    plateSetting s;
    s.slabType = 2;
    s.steelGradeIndex = 1;
    s.tcBarDiameterX = 0.006f;
    s.tcBarSpacingX = 0.2f;
    s.tcBarDiameterZ = 0.008f;
    s.tcBarSpacingZ = 0.6f;
    const std::string g = rebarGradeSymbolCad(1);
    // The thicknesses are not set here, so 60+70 comes from the defaults of plateSetting. The zero
    // sizes do not reach the text because the width is standard.
    EXPECT_EQ(slabParameterLabelText(s, 1500.0f, false, 0, 0),
              "W=1.500t\n60+70\n" + g + "6@200\n" + g + "8@600\n");
}

TEST(PanelParameterLabel, TrussNameFromTypeWhenNoSpec)
{
    plateSetting s;
    s.trussTypeIndex = 3;
    const std::string text = slabParameterLabelText(s, 100.0f, false, 0, 0);
    const std::string name = trussGirderTypeName(3);
    // An empty name would match the end of any text, so the comparison below would prove nothing.
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(text.substr(text.size() - name.size()), name);
}

TEST(PanelParameterLabel, PaletteEntries)
{
    const auto& p = panelLabelPalette();
    EXPECT_EQ(p[0], (std::array<uint8_t, 3>{137, 190, 178}));
    EXPECT_EQ(p[11], (std::array<uint8_t, 3>{50, 50, 50}));
    EXPECT_EQ(p[19], (std::array<uint8_t, 3>{52, 152, 255}));
}

// Six fixed elements, then one per box opening and one per sleeve opening; an added opening
// adds its element and the earlier ones stay.
TEST(PanelLabelElements, OneElementPerBoxAndSleeveOpening)
{
    test::RegionFixture f;
    subPlate& panel = f.addPanel(0, 0, 2.4f, 3.0f);
    ASSERT_TRUE(panel.labelBatch);
    const auto opening = [](int32_t kind, float x) {
        SingleLine l;
        l.closed = true;
        l.kind = kind;
        for (const VORN::Vector3& v : {VORN::Vector3(x, 0, 1), VORN::Vector3(x + 0.2f, 0, 1),
                                       VORN::Vector3(x + 0.2f, 0, 1.2f), VORN::Vector3(x, 0, 1.2f)})
            l.vertices.push_back(SingleLine::Vertex(v, 0));
        return l;
    };
    panel.baseOutline.lines.push_back(opening(3, 0.3f));
    panel.baseOutline.lines.push_back(opening(3, 0.8f));
    panel.baseOutline.lines.push_back(opening(1, 1.3f));
    panel.ensureLabelElements();
    // Six fixed elements and two for the kind 3 lines make eight; the kind 1 line gets none. The
    // kind 4 line added next makes nine.
    EXPECT_EQ(panel.labelBatch->elementCount(), 8u);
    panel.baseOutline.lines.push_back(opening(4, 1.8f));
    panel.ensureLabelElements();
    EXPECT_EQ(panel.labelBatch->elementCount(), 9u);
    for (const auto& e : panel.labelBatch->snapshot())
        EXPECT_FALSE(e->visible);
    // Removing an opening keeps the elements: they are only hidden.
    panel.baseOutline.lines.pop_back();
    panel.ensureLabelElements();
    EXPECT_EQ(panel.labelBatch->elementCount(), 9u);
}

}  // namespace
}  // namespace zel
