// The slab edge line section of the selection property panel on the null renderer with the real
// layout: the edge list of one selected panel, the kind and length boxes of a chosen edge, what an
// apply stores in the edge's vertex record for each kind (one undo step), the refusals of the
// length boxes, and an apply after the panel's outline was replaced under the list.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../ui/MainWindowFixture.h"
#include "LayoutWindowCount.h"
#include "TestPaths.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_PlatePointProperty.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class PlateEdgePanel : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        main->selectionProperty->setVisible(true);
        edges = main->platePointProperty.get();
        ASSERT_NE(edges, nullptr);
        ASSERT_NE(edges->rootWindow(), nullptr);
        // A precast 6 m x 3 m region in two panels; the first panel is selected alone.
        region = makeObject<Plate>();
        floor->addChild(region);
        floor->search = std::make_shared<BPCSearch>();
        auto result = floor->search->createResult(4);
        for (auto [x, z] : {std::pair{0.f, 0.f}, {6.f, 0.f}, {6.f, 3.f}, {0.f, 3.f}})
            result->recognisedOutline.push_back({x, 0, z});
        region->linkReference(result);
        plateSetting setting;
        setting.coverThickness = 0.015f;
        region->setOwnSetting(setting);
        region->splitData = std::make_shared<plateSplitData>(result);
        region->layerColours = 1;
        region->splitEvenly(2);
        ASSERT_FALSE(region->panels().empty());
        panel = std::static_pointer_cast<subPlate>(region->panels().front()->shared_from_this());
        SelectionSet s;
        s.objects = {panel};
        main->setSelection(s, nullptr, true, false);
    }
    SingleLine::VertexList& vertices()
    {
        return panel->baseOutline.lines.front().vertices;
    }
    void chooseEdge(int index)
    {
        edges->edgeTree()->clearSelection(false);
        edges->edgeTree()->selectItem(index);
    }
    void chooseKind(int32_t code)
    {
        for (size_t i = 0; i < GUI_PlatePointProperty::kKindCodes.size(); ++i)
            if (GUI_PlatePointProperty::kKindCodes[i] == code)
                setToggleSelected(edges->kindRadio(i), true);
    }
    void type(const char* box, const std::string& text)
    {
        CEGUI::Window* w = edges->window(box);
        w->setText(text);
        CEGUI::WindowEventArgs args(w);
        w->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    void apply()
    {
        CEGUI::Window* button = edges->window("createRebarAndWalking");
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    std::string text(const char* box) { return edges->window(box)->getText().c_str(); }
    size_t printed(const std::string& message) const
    {
        size_t n = 0;
        for (const auto& e : console.entries())
            n += e.text == message ? 1 : 0;
        return n;
    }
    GraphicsSystem graphics;
    GUI_PlatePointProperty* edges = nullptr;
    std::shared_ptr<Plate> region;
    std::shared_ptr<subPlate> panel;
};

TEST_F(PlateEdgePanel, OnePanelListsItsEdgesAndTheLastClosesTheOutline)
{
    EXPECT_TRUE(edges->visible);
    EXPECT_EQ(edges->boundPanel(), panel);
    const size_t n = vertices().size();
    ASSERT_EQ(n, 4u);
    ASSERT_EQ(edges->edgeEntries().size(), n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(edges->edgeEntries()[i].item->text, "板边线" + std::to_string(i + 1));
        EXPECT_EQ(edges->edgeEntries()[i].startVertex, i);
    }
    EXPECT_EQ(edges->edgeEntries().back().endVertex, 0u) << "the closing edge keeps its properties in vertex 0";
    EXPECT_FALSE(edges->window("PointProperty_frame")->isVisible());
    // One edge chosen: its kind, its lengths in millimetres, and the highlight over it.
    vertices()[0].edgeFlags = 1;
    vertices()[0].edgeValue = 0.25f;
    vertices()[0].edgeExtraA = 0.1f;
    chooseEdge(3);
    EXPECT_TRUE(edges->window("PointProperty_frame")->isVisible());
    EXPECT_TRUE(isToggleSelected(edges->kindRadio(0)));
    EXPECT_EQ(text("ExtendLength"), "250");
    EXPECT_EQ(text("EndpointLength"), "100");
    ASSERT_FALSE(edges->edgeHighlight()->outline->lines.empty());
    EXPECT_EQ(edges->edgeHighlight()->outline->lines.front().vertices.size(), 2u);
    // Two edges chosen: the kind frame is hidden.
    edges->edgeTree()->selectItem(1);
    EXPECT_FALSE(edges->window("PointProperty_frame")->isVisible());
    // Two panels selected: the section goes.
    SelectionSet both;
    both.objects = {panel, region->panels().back()->shared_from_this()};
    main->setSelection(both, nullptr, true, false);
    EXPECT_FALSE(edges->visible);
}

TEST_F(PlateEdgePanel, EachKindStoresItsExtensionAndKeepsTheMarker)
{
    struct Case {
        int32_t storedType;
        float storedExtension;
        int32_t kind;
        const char* typed;
        int32_t type;
        float extension;
        bool extensionEnabled;
    };
    constexpr int32_t mark = GUI_PlatePointProperty::kCarriedMark;
    const Case cases[] = {
        {1, 0.0f, 256, "0", 256, -0.015f, true},          // cut back to the cover: -cover
        {1, 0.2f, 512, "200", 512, 0.0f, false},          // cut at the edge: no extension
        {1, 0.2f, 1024, "200", 1024, 0.0f, false},        // the further kind: no extension
        {256, -0.015f, 1, "-15", 1, 0.0f, true},          // straight from a cut edge: 0
        {1 | mark, 0.1f, 4, "100", 4 | mark, 0.1f, true},  // the marker is carried over
        {6, 0.05f, 3, "80", 3, 0.08f, true},
        // A hook combined with a cut back to the cover, applied as shown: the cut stays.
        {0x104, -0.015f, 4, "-10", 0x104, -0.01f, true},
        {0x104 | mark, -0.015f, 4, "-15", 0x104 | mark, -0.015f, true},
        // Another kind chosen replaces hook and cut.
        {0x104, -0.015f, 1, "-15", 1, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vertices()[1].edgeFlags = c.storedType;
        vertices()[1].edgeValue = c.storedExtension;
        vertices()[1].edgeExtraA = 0.0f;
        edges->rebuildEdgeList(true);
        chooseEdge(0);
        chooseKind(c.kind);
        EXPECT_EQ(!edges->window("ExtendLength")->isEffectiveDisabled(), c.extensionEnabled);
        // An edit of either box sets the other back to the stored value: the end length typed
        // first is not applied.
        type("EndpointLength", "120");
        type("ExtendLength", c.typed);
        EXPECT_EQ(text("EndpointLength"), "0");
        apply();
        EXPECT_EQ(vertices()[1].edgeFlags, c.type);
        EXPECT_NEAR(vertices()[1].edgeValue, c.extension, 1e-6f);
        EXPECT_NEAR(vertices()[1].edgeExtraA, 0.0f, 1e-6f);
    }
}

TEST_F(PlateEdgePanel, OneUndoStepRestoresTheEdgeAndTheBars)
{
    vertices()[2].edgeFlags = 1;
    vertices()[2].edgeValue = 0.0f;
    const SingleLine::VertexList before = vertices();
    const std::string barsBefore = panel->rxBars ? subPlate::barGroupStateText(*panel->rxBars) : "";
    const size_t records = UndoStack::getSingleton().activeRecords().size();
    edges->rebuildEdgeList(true);
    chooseEdge(1);
    chooseKind(256);
    apply();
    EXPECT_EQ(vertices()[2].edgeFlags, 256);
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), records + 1);
    EXPECT_EQ(panel->regenerateRequested, 1);
    UndoStack::getSingleton().undo();
    ASSERT_EQ(vertices().size(), before.size());
    EXPECT_EQ(vertices()[2].edgeFlags, 1);
    EXPECT_FLOAT_EQ(vertices()[2].edgeValue, 0.0f);
    if (panel->rxBars)
        EXPECT_EQ(subPlate::barGroupStateText(*panel->rxBars), barsBefore);
}

TEST_F(PlateEdgePanel, LengthBoxesRefuseTheWrongSignAndFallBackToTheStoredValues)
{
    vertices()[1].edgeFlags = 1;
    vertices()[1].edgeValue = 0.03f;
    vertices()[1].edgeExtraA = 0.04f;
    edges->rebuildEdgeList(true);
    chooseEdge(0);
    // Each edit sets the other box back to the stored value.
    type("ExtendLength", "50");
    EXPECT_EQ(text("ExtendLength"), "50");
    type("EndpointLength", "100");
    EXPECT_EQ(text("ExtendLength"), "30");
    EXPECT_EQ(text("EndpointLength"), "100");
    apply();
    EXPECT_FLOAT_EQ(vertices()[1].edgeValue, 0.03f);
    EXPECT_FLOAT_EQ(vertices()[1].edgeExtraA, 0.1f);
    // A negative extension on an edge without a cut, a positive one on a cut edge.
    type("ExtendLength", "-20");
    EXPECT_EQ(printed(GUI_PlatePointProperty::kMustNotBeNegativeText), 1u);
    EXPECT_EQ(text("ExtendLength"), "30");
    vertices()[1].edgeFlags = 256;
    vertices()[1].edgeValue = -0.015f;
    edges->rebuildEdgeList(true);
    chooseEdge(0);
    type("ExtendLength", "20");
    EXPECT_EQ(printed(GUI_PlatePointProperty::kMustBeNegativeText), 1u);
    EXPECT_EQ(text("ExtendLength"), "-15");
    // Text that is no number changes nothing; an apply with it rebuilds the list.
    edges->window("ExtendLength")->setText("");
    apply();
    EXPECT_TRUE(edges->edgeTree()->getSelectedIndices().empty());
    EXPECT_EQ(text("ExtendLength"), "0");
    EXPECT_EQ(vertices()[1].edgeFlags, 256);
}

TEST_F(PlateEdgePanel, AnApplyAfterTheOutlineWasReplacedWritesNothingAndListsAgain)
{
    chooseEdge(2);
    chooseKind(512);
    // An undo or a regeneration puts a new outline in place: here one more vertex.
    MultiLine& outline = panel->baseOutline;
    MultiLine replaced = outline;
    auto& v = replaced.lines.front().vertices;
    v.insert(v.begin() + 1, SingleLine::Vertex((v[0].position() + v[1].position()) * 0.5f));
    for (auto& vertex : v)
        vertex.edgeFlags = 1;
    outline = replaced;
    apply();
    for (const auto& vertex : vertices())
        EXPECT_EQ(vertex.edgeFlags, 1);
    EXPECT_EQ(edges->edgeEntries().size(), 5u);
    // Without a selected panel the handlers do nothing.
    chooseEdge(0);
    edges->releaseModelReferences();
    main->clearSelection(nullptr, false, false);
    apply();
    EXPECT_TRUE(edges->edgeEntries().empty());
    EXPECT_EQ(edges->boundPanel(), nullptr);
}

TEST(PlatePointPropertyLayout, ValidatesAndHoldsTheLookedUpWindows)
{
    const std::string layout = std::string(KVTA_SOURCE_DIR) + "/resource/CEGUIdatafiles/layouts/PlatePointProperty.layout";
    const std::string schema = "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd";
    ASSERT_EQ(std::system(("xmllint --noout --schema " + schema + " " + layout + " 2>/dev/null").c_str()), 0);
    std::vector<std::string> paths = {"PlatePointProperty/createRebarAndWalking", "PlatePointProperty/ExtendLength",
                                      "PlatePointProperty/EndpointLength", "PlatePointProperty/treeView_frame",
                                      "PlatePointProperty/PointProperty_frame"};
    for (int i = 0; i < 8; ++i)
        paths.push_back("PlatePointProperty/PointProperty_frame/" + std::to_string(i) + "ExtendType");
    for (const std::string& path : paths)
        EXPECT_EQ(layouttest::layoutWindowCount(layout, "PlatePointPropertyRoot", path), "1") << path;
}

}  // namespace
}  // namespace zel
