// The start of a detail-drawing parse from the layer-setting panel: the checks of the current
// reference drawing, the processor of the first floor and the record it is given.
#include <gtest/gtest.h>

#include "DetailSheetFixture.h"
#include "RecordingConsole.h"
#include "dialogs/GUI_LayerSetting.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

using testsupport::SheetDrawing;

// Null stands for two cases: no floor at all, or a first floor that is no FloorLayer. The
// processor belongs to the floor, so the pointer may be used only while the object manager keeps
// that floor.
ParmTabSearchProssor* firstProcessor(ObjectManager& objects)
{
    if (objects.building(0).floors.empty())
        return nullptr;
    auto* floor = dynamic_cast<FloorLayer*>(objects.building(0).floors.front().get());
    return floor ? floor->slabDrawingProcessor.get() : nullptr;
}

TEST(GUI_LayerSettingParse, MissingLayersOrHeadRangesAreReportedAndNothingIsTouched)
{
    // Each row fails one check and meets the other, so its message can come from one cause only. A
    // missing frame layer and a missing table layer share one message.
    struct Case {
        const char* name;
        bool frames, tableBorders;
        std::vector<int> rangeKinds;
        const char* message;
    };
    const Case cases[] = {
        {"no frame layer", false, true, {1}, "请先指定图框图层、参数表图层"},
        {"no table layer", true, false, {1}, "请先指定图框图层、参数表图层"},
        {"naming, sheet and multi-component ranges only", true, true, {0, 5, 6}, "请至少指定一个表头范围"},
        {"no range", true, true, {}, "请至少指定一个表头范围"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RecordingConsole console;
        ObjectManager objects;
        SheetDrawing d;
        d.addDetailSheet(0, 0);
        // The sheet is first drawn complete and then loses one object list: 19 holds what counts
        // as the frame layer, 20 the table layer.
        if (!c.frames)
            d.graph->objectLists.erase(19);
        if (!c.tableBorders)
            d.graph->objectLists.erase(20);
        // In the third case the ranges really exist in the drawing, yet kinds 0, 5 and 6 do not
        // count as head ranges, so the answer is the same as with no range.
        for (int kind : c.rangeKinds)
            d.addRange(kind, 5.0f, 0.5f, 8.0f, 0.8f);
        objects.currentReferenceGraph = d.graph.get();
        GUI_LayerSetting panel;
        SearchParams params;
        EXPECT_FALSE(panel.startDetailParse(params));
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0].text, c.message);
        EXPECT_EQ(console.lines[0].level, kConsoleError);
        EXPECT_EQ(console.lines[0].colour, "FF000000");
        EXPECT_TRUE(objects.building(0).floors.empty()) << "no floor is made before the checks pass";
    }
    // Without any reference drawing the first check fails the same way.
    testsupport::RecordingConsole console;
    ObjectManager objects;
    GUI_LayerSetting panel;
    SearchParams params;
    EXPECT_FALSE(panel.startDetailParse(params));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "请先指定图框图层、参数表图层");
}

TEST(GUI_LayerSettingParse, TheFirstFloorsProcessorParsesTheCurrentDrawing)
{
    // Each head range kind 1 to 4 alone is enough; a project without floors gets one.
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        testsupport::RecordingConsole console;
        ObjectManager objects;
        SheetDrawing d;
        d.addDetailSheet(0, 0);
        // One head range is added for two sheets, and both sheets are still expected in the
        // result.
        d.addDetailSheet(10, 0);
        d.addRange(kind, 5.0f, 0.5f, 8.0f, 0.8f);
        objects.currentReferenceGraph = d.graph.get();
        GUI_LayerSetting panel;
        // Range kind and component kind are separate numbers: range kind 4 runs with component
        // kind 3, the others with 0. The processor's record must show the panel's choice.
        panel.setSelectedComponentKind(kind == 4 ? 3 : 0);
        SearchParams params;
        // Set by the caller before the call, to show that the panel fills in the component kind
        // without resetting the rest of the record.
        params.maxEmptyTableLines = 5;
        ASSERT_TRUE(panel.startDetailParse(params));
        ASSERT_EQ(objects.building(0).floors.size(), 1u);
        ParmTabSearchProssor* processor = firstProcessor(objects);
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(processor->refGraph, d.graph.get());
        EXPECT_FALSE(processor->isSearching()) << "without a worker pool the run ends before the call returns";
        EXPECT_EQ(processor->sheets.size(), 2u);
        EXPECT_EQ(processor->params.componentType, kind == 4 ? 3 : 0);
        EXPECT_EQ(processor->params.maxEmptyTableLines, 5) << "the record's other values are kept";
        ASSERT_FALSE(console.lines.empty());
        // Searching back from position 0 can match only at the start, so this tests the beginning
        // of the last line and leaves the text after the sheet count free.
        EXPECT_EQ(console.lines.back().text.rfind("共解析出 2 个图纸", 0), 0u) << console.lines.back().text;
    }
    // An existing first floor is used, none is added.
    testsupport::RecordingConsole console;
    ObjectManager objects;
    // Two floors tell the first floor's processor from another's: the one sheet must land in the
    // first, and the second's list must stay empty.
    objects.building(0).addFloor(1);
    objects.building(0).addFloor(1);
    SheetDrawing d;
    d.addDetailSheet(0, 0);
    d.addRange(1, 5.0f, 0.5f, 8.0f, 0.8f);
    objects.currentReferenceGraph = d.graph.get();
    GUI_LayerSetting panel;
    SearchParams params;
    ASSERT_TRUE(panel.startDetailParse(params));
    EXPECT_EQ(objects.building(0).floors.size(), 2u);
    EXPECT_EQ(firstProcessor(objects)->sheets.size(), 1u);
    auto* second = dynamic_cast<FloorLayer*>(objects.building(0).floors[1].get());
    EXPECT_TRUE(second->slabDrawingProcessor->sheets.empty());
}

}  // namespace
}  // namespace zel
