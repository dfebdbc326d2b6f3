// An imported drawing in the running window system under a virtual X server: the layer setting
// panel of phase 0 imports a file written with python3-ezdxf (the file dialog is scripted) whose
// column layer of 5001 edges spans two sheets 10 m apart and a text layer holds 101 texts in two
// clusters; the import splits both, the text pieces hanging in the scene. The
// column category is assigned by the panel's column button and a click on a square: every piece
// takes the column colour and is no longer pickable, and a click on one (xdotool) selects nothing.
// Ctrl+Z gives the colours, pickable options and the category back; redo assigns again.
// Screenshots import_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <fstream>
#include <typeinfo>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "../../app/gui/ViewPixels.h"

#include "geometry/MultiLine.h"
#include "model/CollisionManager3.h"
#include "model/CollisionObjectContainer3.h"
#include "render/CollisionData3.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/Ray.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

// Sheets 0..20 m and 30..50 m (in mm in the file). COLU: 1250 small squares alternating between
// the sheets and one open segment, 5001 edges; BEAM: one long line on the first sheet.
const char* const kSheetsScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("FRAME", "COLU", "BEAM"):
    doc.layers.add(name)
for x0 in (0, 30000):
    msp.add_lwpolyline([(x0, 0), (x0 + 20000, 0), (x0 + 20000, 10000), (x0, 10000)], close=True, dxfattribs={"layer": "FRAME"})
for i in range(1250):
    x = (i % 50) * 350 + (30000 if i % 2 else 0) + 600
    y = (i // 50) * 200 + 400
    msp.add_lwpolyline([(x, y), (x + 150, y), (x + 150, y + 150), (x, y + 150)], close=True, dxfattribs={"layer": "COLU"})
msp.add_lwpolyline([(700, 6000), (3000, 6000)], dxfattribs={"layer": "COLU"})
msp.add_lwpolyline([(2000, 8500), (15000, 8500)], dxfattribs={"layer": "BEAM"})
for i in range(101):
    msp.add_text("T%d" % i, dxfattribs={"layer": "NAMES", "height": 150, "insert": ((30000 if i % 2 else 0) + 1000 + (i // 2) * 350, 9300)})
doc.saveas(sys.argv[1])
)";

// Four squares on COLU and a frame, for a quick import.
const char* const kSquaresScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
for name in ("FRAME", "COLU"):
    doc.layers.add(name)
msp.add_lwpolyline([(0, 0), (20000, 0), (20000, 10000), (0, 10000)], close=True, dxfattribs={"layer": "FRAME"})
for i in range(4):
    x = 2000 + i * 4000
    msp.add_lwpolyline([(x, 4000), (x + 1500, 4000), (x + 1500, 5500), (x, 5500)], close=True, dxfattribs={"layer": "COLU"})
doc.saveas(sys.argv[1])
)";

class ImportSplitAssignWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    void SetUp() override
    {
        apptest::LayerPanelWindowTest::SetUp();
        viewWindow = mainX;
    }
    // The view selects what the pointer hovers: the pointer comes from an empty corner of the
    // view, waits for the hover to find something (at most `waitMs`), then clicks.
    void hoverAndClick(int x, int y, int waitMs)
    {
        const auto [left, top, w, h] = main->viewportPixelRect();
        moveTo(int(left + w - 20), int(top + h - 20));
        frames(10);
        moveTo(x, y);
        framesUntil([&] { return !main->boxCandidates.objects.empty(); }, waitMs);
        frames(3);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }

    // Escape in the view drops a selection there is.
    void clearSelection()
    {
        if (main->selection.objects.empty() && main->selection.labels.empty())
            return;
        pressKeys("Escape");
        ASSERT_TRUE(framesUntil([&] { return main->selection.objects.empty() && main->selection.labels.empty(); },
                                10000));
        frames(3);
    }
};

const SingleLine& firstLine(const std::shared_ptr<BaseObject>& entity)
{
    return static_cast<Shape3D&>(*entity).outline->lines.front();
}

TEST_F(ImportSplitAssignWindow, TheImportSplitsAndAnAssignedLayerTakesItsColourUntilCtrlZ)
{
    const fs::path dxf = start.path() / "sheets.dxf";
    {
        std::ofstream script(start.path() / "sheets.py");
        script << kSheetsScript;
    }
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", (start.path() / "sheets.py").string(), dxf.string()}), 0);

    StrReferenceGraph* imported = importThroughPanel(dxf.string(), "COLU");
    ASSERT_NE(imported, nullptr) << consoleText();
    StrReferenceGraph& drawing = *imported;
    frames(10);

    // Split at the gap between the sheets: no piece has points on both.
    const auto colu = drawing.entityLayerMap["COLU"];
    ASSERT_GE(colu.size(), 2u);
    const VORN::Aabb box = drawing.boundingBox();
    const float gapX = box.getMinimum().x + 25.0f;
    size_t edges = 0;
    for (const auto& piece : colu) {
        bool left = false, right = false;
        for (const SingleLine& l : static_cast<Shape3D&>(*piece).outline->lines) {
            edges += l.closed ? l.vertices.size() : l.vertices.size() - 1;
            for (const auto& v : l.vertices)
                (v.x < gapX ? left : right) = true;
        }
        EXPECT_NE(left, right) << "a piece reaches over the gap";
    }
    EXPECT_EQ(edges, 5001u);
    EXPECT_EQ(drawing.entityLayerMap["BEAM"].size(), 1u);
    // The 101 texts of one layer in two clusters become pieces that hang in the scene where
    // the imported group hung and are shown.
    const auto& names = drawing.textLayerMap["NAMES"];
    ASSERT_GE(names.size(), 2u);
    size_t texts = 0;
    for (const auto& piece : names) {
        texts += piece->elementCount();
        EXPECT_LE(piece->elementCount(), 100u);
        ASSERT_NE(piece->sceneNode(), nullptr);
        EXPECT_NE(piece->sceneNode()->getParentSceneNode(), nullptr);
        EXPECT_EQ(piece->sceneNode()->getParentSceneNode(), names.front()->sceneNode()->getParentSceneNode());
        EXPECT_TRUE(piece->visible);
    }
    EXPECT_EQ(texts, 101u);
    apptest::shoot("import_split.png");

    // Where a square of the first piece lies in the window.
    const SingleLine& square = firstLine(colu.front());
    const auto& c0 = square.vertices[0];
    const auto& c2 = square.vertices[2];
    int sx = 0, sy = 0;
    ASSERT_TRUE(apptest::viewPixelOf(*main, VORN::Vector3((c0.x + c2.x) / 2, 0, (c0.z + c2.z) / 2), sx, sy));

    // The column category: the panel's column button, then a click on a square in the view.
    std::vector<Colour3> before;
    for (const auto& piece : colu)
        before.push_back(piece->customColour);
    click(layers->findWindow("ButtonColumn"));
    ASSERT_TRUE(clickEntity(colu.front())) << "the column is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(0) == colu; }, 20000)) << consoleText();
    frames(10);
    EXPECT_TRUE(consoleHas("已添加  COLU    (柱层)")) << consoleText();
    // A right click in the view leaves the mode: a click then selects as it would anywhere.
    rightClickInView();
    ASSERT_EQ(layers->assignMode, 0);
    const StrReferenceGraph::Colour column = drawing.displayColours[0];
    for (const auto& piece : colu) {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(piece->customColour[i], column[i], 1e-4);
        EXPECT_FALSE(piece->isOptionBit1()) << "no longer pickable";
    }
    apptest::shoot("import_assigned.png");

    // A click on a coloured square selects nothing, once the view's pick tree has the pieces as
    // they are now: a worker rebuilds it from the scene some frames after a change, and on a
    // loaded machine the click came first and took a piece the tree still offered.
    ASSERT_NO_FATAL_FAILURE(clearSelection());
    ASSERT_TRUE(framesUntil([&] {
        const CollisionObjectList& tree = CollisionManager3::getSingleton().currentObjectList();
        for (size_t i = 0; i < tree.items.size() && i < tree.entries.size(); ++i)
            if (const auto owner = tree.items[i] ? tree.items[i]->owner.lock() : nullptr;
                owner && (tree.entries[i].flags & 0x1) && std::find(colu.begin(), colu.end(), owner) != colu.end())
                return false;
        return true;
    })) << "the pick tree still offers a coloured piece";
    hoverAndClick(sx, sy, 1500);
    EXPECT_TRUE(main->selection.objects.empty()) << [&] {
        // What the click took instead, for a failure seen only among many window tests at once.
        std::string taken;
        for (const auto& object : main->selection.objects) {
            const bool piece = std::find(colu.begin(), colu.end(), object) != colu.end();
            taken += std::string(object ? typeid(*object).name() : "null") + (piece ? " (a COLU piece)" : "") + "\n";
        }
        return taken + consoleText();
    }();
    ASSERT_NO_FATAL_FAILURE(clearSelection());

    // Ctrl+Z: the category, colours and pickable options come back; Ctrl+Y assigns again, and a
    // second Ctrl+Z takes it back.
    const auto restored = [&] {
        EXPECT_TRUE(drawing.entityCategory(0).empty());
        for (size_t k = 0; k < colu.size(); ++k) {
            EXPECT_EQ(colu[k]->customColour, before[k]);
            EXPECT_TRUE(colu[k]->isOptionBit1());
        }
    };
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(0).empty(); }, 20000))
        << UndoStack::getSingleton().activeRecords().size() << " undo records\n" << consoleText();
    frames(5);
    restored();
    pressKeys("ctrl+y");
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(0) == colu; }, 20000));
    frames(5);
    EXPECT_FALSE(colu.back()->isOptionBit1());
    pressKeys("ctrl+z");
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(0).empty(); }, 20000));
    frames(5);
    restored();
    apptest::shoot("import_undone.png");
}

// The view's line tree takes a change some time after it (a worker rebuilds it); here that
// worker takes 20 s for each tree. A click right after the layer assignment still finds the
// squares no longer pickable and selects nothing.
TEST_F(ImportSplitAssignWindow, AClickRightAfterTheAssignmentFindsTheSquaresNoLongerPickableWhileTheTreeIsSlow)
{
    const fs::path dxf = start.path() / "squares.dxf";
    {
        std::ofstream script(start.path() / "squares.py");
        script << kSquaresScript;
    }
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", (start.path() / "squares.py").string(), dxf.string()}), 0);
    StrReferenceGraph* imported = importThroughPanel(dxf.string(), "COLU");
    ASSERT_NE(imported, nullptr) << consoleText();
    StrReferenceGraph& drawing = *imported;
    const auto colu = drawing.entityLayerMap["COLU"];
    ASSERT_FALSE(colu.empty());
    CollisionManager3& picks = CollisionManager3::getSingleton();
    // The middle of the square's first edge; once the tree has the square, every rebuild of
    // the tree waits 20 s.
    const SingleLine& square = firstLine(colu.front());
    int sx = 0, sy = 0;
    ASSERT_TRUE(apptest::viewPixelOf(*main, VORN::Vector3((square.vertices[0].x + square.vertices[1].x) / 2, 0,
                                                          (square.vertices[0].z + square.vertices[1].z) / 2),
                                     sx, sy));
    const auto treeOffers = [&](const std::shared_ptr<BaseObject>& piece) {
        const CollisionObjectList& tree = picks.currentObjectList();
        for (size_t i = 0; i < tree.items.size() && i < tree.entries.size(); ++i)
            if (tree.items[i] && tree.items[i]->owner.lock() == piece && (tree.entries[i].flags & 0x1))
                return true;
        return false;
    };
    ASSERT_TRUE(framesUntil([&] { return treeOffers(colu.front()); })) << "the tree never takes the import";
    click(layers->findWindow("ButtonColumn"));
    picks.rebuildDelayMs.store(20000);
    ASSERT_TRUE(clickEntity(colu.front())) << "the column is never under the pointer";
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(0) == colu; }, 20000)) << consoleText();
    rightClickInView();
    ASSERT_EQ(layers->assignMode, 0);
    ASSERT_FALSE(colu.front()->isOptionBit1());
    ASSERT_NO_FATAL_FAILURE(clearSelection());
    hoverAndClick(sx, sy, 300);
    EXPECT_TRUE(main->selection.objects.empty()) << consoleText();
    picks.rebuildDelayMs.store(0);
}

}  // namespace
