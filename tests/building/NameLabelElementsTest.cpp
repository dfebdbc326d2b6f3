// Name labels as text elements: colours by name state, sizes and frame of each element, the
// second line only with a mould name, the check-mark marker beside the label, and the
// orientation mark at its anchor code.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "floor/NameLabelElements.h"
#include "floor/ObjectNames.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "model/CheckMarks.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayElementHost.h"
#include "render/overlay/OverlayFontSetting.h"

using namespace zel;
using VORN::ColourValue;
using VORN::Vector3;

namespace {

class Part : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t flag = 0x1000;
};

// A component standing on a floor, so that its qualified name has the floor's affixes.
struct OnFloor {
    std::shared_ptr<FloorLayer> floor = std::make_shared<FloorLayer>();
    std::shared_ptr<Part> part = std::make_shared<Part>();
    OnFloor() { floor->addChild(part); }
};

SingleLine rectangle()
{
    SingleLine line;
    for (const Vector3& p : {Vector3(1, 0, 2), Vector3(5, 0, 2), Vector3(5, 0, 4), Vector3(1, 0, 4)})
        line.addPoint(p);
    line.closed = true;
    return line;
}

struct Placed {
    Vector3 anchor;
    bool rotated = false;
    VORN::Quaternion frame, anchorTurn;
};

Placed place(BaseObject& o, TextElement& label, TextElement* second, float h)
{
    Placed p;
    placeTextLabel(o, label, second, h, rectangle(), p.anchor, p.rotated, p.frame, p.anchorTurn, false);
    return p;
}

const ColourValue kMagenta{0.929412f, 0.14902f, 0.929412f, 1.0f};
const ColourValue kBlue{0.007843f, 0.14902f, 0.929412f, 1.0f};

// Labels laid out with the overlay font, as in the program.
class FontHost : public OverlayElementHost {
public:
    VORN::SceneManager* overlaySceneManager() override { return nullptr; }
    VORN::SceneNode* overlayRootNode() override { return nullptr; }
    float overlayAspectRatio() const override { return 1.0f; }
    Font* overlayDefaultFont() override { return font.get(); }
    HlmsDRDatablock* overlayFrameDatablock(int) override { return nullptr; }
    HlmsDRDatablock* overlayCursorDatablock(int) override { return nullptr; }
    std::unique_ptr<Font> font = createOverlayFont();
};

class NameLabelElements : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.font) << "overlay font missing";
        setOverlayElementHost(&host);
    }
    void TearDown() override { setOverlayElementHost(nullptr); }
    FontHost host;
};

// Counts the text-changed events of a label.
struct ChangeCounter {
    EventMaintainer maintainer;
    int changes = 0;
    void watch(TextElement& label)
    {
        label.setMaintainer(&maintainer);
        maintainer.addHandler(&label, kEventTextChanged, makeEvent(kEventTextChanged, [this] { ++changes; }));
    }
};


TEST_F(NameLabelElements, LabelColourFollowsTheNameState)
{
    struct Case {
        const char* name;
        uint8_t autoNumbered;
        ColourValue colour;
    };
    for (const Case& c : {Case{"", 0, kBlue}, Case{"B12", 0, kMagenta}, Case{"B12", 1, kBlue}}) {
        OnFloor f;
        auto& o = f.part;
        o->name = c.name;
        o->autoNumbered = c.autoNumbered;
        TextElement label;
        place(*o, label, nullptr, 0.3f);
        EXPECT_EQ(label.textColour, c.colour) << c.name << int(c.autoNumbered);
        EXPECT_EQ(label.text.asUTF8(), makeQualifiedName(*o, true));
    }
}

TEST_F(NameLabelElements, NameLabelSettingsAndAcceptedCharacters)
{
    OnFloor f;
    auto& o = f.part;
    o->name = "B 12é!";
    ChangeCounter counter;
    TextElement label;
    counter.watch(label);
    const int& changes = counter.changes;
    const Placed p = place(*o, label, nullptr, 0.3f);
    EXPECT_EQ(label.text.asUTF8(), "[]B12");  // only accepted characters stay
    EXPECT_EQ(label.requestedSize, (std::array<float, 2>{5.0f, 0.3f}));
    EXPECT_EQ(label.currentSize, (std::array<float, 2>{5.0f, 0.3f}));  // no content yet
    EXPECT_EQ(label.fontSize, 0.3f);
    EXPECT_EQ(label.hAlign, 0);
    EXPECT_EQ(label.vAlign, 0);
    EXPECT_EQ(label.backgroundColour, ColourValue(1, 1, 1, 1));
    EXPECT_EQ(label.frameColour, ColourValue(0.529412f, 0.231373f, 0.031373f, 1));
    EXPECT_EQ(label.frameWidth, 0.002f);
    EXPECT_EQ(label.contentMargin, 0.01f);
    EXPECT_EQ(label.fontIndex, 1);
    EXPECT_TRUE(label.visible);
    // World X axis +X: no turn, anchor at the vertex nearest (minX, minZ) moved by h/2.
    EXPECT_FALSE(p.rotated);
    EXPECT_EQ(label.position, Vector3(1.15f, 0, 2.15f));
    const Vector3 up = label.orientation * Vector3::UNIT_Y;
    EXPECT_NEAR(up.z, -1.0f, 1e-6f);  // lying flat: -pi/2 about +X
    // Placing again with nothing changed fires no second text change.
    place(*o, label, nullptr, 0.3f);
    EXPECT_EQ(changes, 1);
    // While the label is edited its text is left alone.
    label.editing = true;
    o->name = "C7";
    place(*o, label, nullptr, 0.3f);
    EXPECT_EQ(label.text.asUTF8(), "[]B12");
}

TEST_F(NameLabelElements, SecondLineOnlyWithAMouldName)
{
    auto o = std::make_shared<Part>();
    o->name = "P1";
    ChangeCounter counter;  // outlives the labels linked to it
    TextElement label, second;
    second.setText(VORN::UTFString("old"));
    Placed p = place(*o, label, &second, 0.2f);
    EXPECT_TRUE(second.text.empty());
    EXPECT_EQ(second.position, Vector3::ZERO);  // not moved
    EXPECT_NEAR(p.anchor.z, 2.1f, 1e-6f);

    o->mouldName = "M2";
    counter.watch(second);
    const int& changes = counter.changes;
    p = place(*o, label, &second, 0.2f);
    EXPECT_EQ(second.text.asUTF8(), "M2");
    EXPECT_NEAR(p.anchor.z, 2.3f, 1e-6f);
    EXPECT_NEAR(second.position.z, 2.3f, 1e-6f);
    EXPECT_EQ(second.textColour, kMagenta);
    EXPECT_TRUE(second.visible);
    EXPECT_GE(changes, 1);
}

TEST_F(NameLabelElements, CheckMarkerBesideTheLabelShownOnlyWithMarks)
{
    OnFloor f;
    auto& o = f.part;
    o->name = "W3";
    TextElement label, marker;
    Vector3 anchor;
    bool rotated = false;
    VORN::Quaternion frame, turn;
    placeLabelWithCheckMarker(*o, label, marker, nullptr, 0.4f, rectangle(), anchor, rotated, frame, turn);
    EXPECT_EQ(marker.text.asUTF8(), "(*)");
    EXPECT_FALSE(marker.visible);
    EXPECT_TRUE(label.hasContent());
    EXPECT_NEAR(marker.position.x, label.position.x + label.contentWidth() + 0.4f, 1e-6f);
    EXPECT_EQ(marker.orientation, label.orientation);
    EXPECT_NEAR(marker.fontSize, 0.3f, 1e-6f);
    EXPECT_NEAR(marker.requestedSize[0], 0.9f, 1e-6f);
    EXPECT_EQ(marker.textColour, ColourValue(1, 0, 0, 1));
    EXPECT_EQ(marker.backgroundColour, ColourValue(0.7f, 0.7f, 0.7f, 1));

    addCheckMarkCube(*o, 2, Vector3::ZERO, 0.5f);
    showCheckMarker(*o, marker);
    EXPECT_TRUE(marker.visible);
}

TEST_F(NameLabelElements, OrientationMarkAtItsAnchorCode)
{
    auto o = std::make_shared<Part>();
    TextElement mark;
    const std::array<float, 4> bounds{0, 4, 6, 0};  // minX, maxZ, maxX, minZ
    // Lying in the ground plane as outlines do: its Z axis turned to +Y.
    o->setOrientation(VORN::Quaternion(VORN::Radian(-3.14159265f / 2), Vector3::UNIT_X), false);
    o->orientationMarkAnchor = 1;
    placeOrientationMark(*o, mark, 0.5f, bounds, false, VORN::Quaternion::IDENTITY);
    EXPECT_NEAR(mark.position.x, 0.25f, 1e-6f);
    EXPECT_NEAR(mark.position.y, -0.05f, 1e-6f);
    EXPECT_NEAR(mark.position.z, 3.75f, 1e-6f);
    EXPECT_EQ(mark.text.asUTF8(), "\xE2\x93\xBF");
    EXPECT_EQ(mark.hAlign, 1);
    EXPECT_EQ(mark.vAlign, 1);
    EXPECT_EQ(mark.requestedSize, (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(mark.textColour, ColourValue(0.007843f, 0.14902f, 0.929412f, 0.7f));
    EXPECT_FALSE(mark.showBackground);
    EXPECT_TRUE(mark.visible);
    // The object's own turn is taken back, so only the mark angle (90 about +Y) remains: the
    // text's x axis points along -Z.
    const Vector3 x = mark.orientation * Vector3::UNIT_X;
    EXPECT_NEAR(x.z, -1.0f, 1e-5f);

    o->orientationMarkAnchor = 5;
    placeOrientationMark(*o, mark, 0.5f, bounds, false, VORN::Quaternion::IDENTITY);
    EXPECT_EQ(mark.position, Vector3(3, 0.005f, 2));
}

}  // namespace
