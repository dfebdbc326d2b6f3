// The lifting-point texts of a panel: their bytes, restoring them, and damaged texts that are
// refused before anything of the panel changes.
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "foundation/Loader.h"

using namespace paneltest;

namespace {

// Float bit patterns as signed varints: 1.0, 0.5, 0.0, -1.0, 2.0.
const std::string k1 = "\x80\x80\x80\xf8\x07";
const std::string kHalf = "\x80\x80\x80\xf0\x07";
const std::string k0 = std::string(1, '\0');
const std::string kMinus1 = "\xc0\x80\x80\x88\x08";
const std::string k2 = "\x80\x80\x80\x80\x08";
const std::string kNil = std::string(1, '\0');

// A panel with two truss bars along X, the first carrying two lifting points, the second none,
// and one lifting ring of kind 1 linked to the panel.
struct TwoTrusses : PanelOnRegion {
    std::shared_ptr<walkingReinforcement> first, second;
    std::shared_ptr<LiftRing> ring;
    TwoTrusses() : PanelOnRegion(0, false)
    {
        panel->ensureBarGroup(panel->trusses);
        first = panel->trusses->addWalkingReinforcement();
        first->setPathPoints({{Vector3(0.1f, 0.05f, 0.3f), 2.8f}});
        second = panel->trusses->addWalkingReinforcement();
        second->setPathPoints({{Vector3(0.1f, 0.05f, 0.9f), 2.8f}});
        addLiftPoint(*panel, *first, Vector3(1, 0.5f, 0));
        addLiftPoint(*panel, *first, Vector3(-1, 0, 2));
        ring = makeObject<LiftRing>();
        panel->addChild(ring);
        ring->setPositionPlain(Vector3(0.5f, 0, 1));
        panel->linkedObjects.push_back(ring);
    }
};

size_t liveOfType(const subPlate& panel, uint32_t typeFlag, int kind = -1)
{
    size_t n = 0;
    for (const auto& child : panel.getChildren())
        if (child && !child->isRemoved() && child->getTypeFlag() == typeFlag &&
            (kind < 0 || child->getKindParameter() == kind))
            ++n;
    return n;
}

}  // namespace

TEST(LiftPointText, HandWrittenBytes)
{
    TwoTrusses f;
    const std::string truss = kNil + "\x02" + "\x02" + k1 + kHalf + k0 + kMinus1 + k0 + k2 + kNil;
    EXPECT_EQ(f.panel->trussLiftPointText(), truss);
    const std::string linked = kNil + "\x01" + kHalf + k0 + k1;
    EXPECT_EQ(f.panel->linkedObjectsText(), linked);
    EXPECT_EQ(f.panel->trussLiftPointCount(), 2);

    // A truss bar along Z lists no lifting points; removed points are not listed.
    f.first->alongZ = true;
    EXPECT_EQ(f.panel->trussLiftPointText(), kNil + "\x02" + kNil + kNil);
    f.first->alongZ = false;
    f.ring->setRemoved(true, false, false);
    EXPECT_EQ(f.panel->linkedObjectsText(), kNil + kNil);
}

TEST(LiftPointText, RestoringMakesNewPointsOnTheTrussBarsInOrder)
{
    TwoTrusses f;
    subPlate& p = *f.panel;
    const std::string text = p.trussLiftPointText();
    const auto before = p.getChildren();
    for (int round = 0; round < 3; ++round) {  // undo, redo, undo: new objects every time
        p.restoreTrussLiftPoints(text);
        EXPECT_EQ(p.trussLiftPointText(), text);
        EXPECT_EQ(liveOfType(p, LiftPoint::kTypeFlag), 2u);
        for (const auto& old : before)
            if (old->getTypeFlag() == LiftPoint::kTypeFlag) {
                EXPECT_TRUE(old->isRemoved());
            }
    }
    EXPECT_EQ(p.regenerateRequested, 1);

    // A list per truss bar: the points of the second list go onto the second truss bar.
    const std::string secondOnly = kNil + "\x02" + kNil + "\x01" + k2 + k0 + k1;
    p.restoreTrussLiftPoints(secondOnly);
    EXPECT_EQ(p.trussLiftPointText(), secondOnly);

    // Lists beyond the last truss bar are read and dropped.
    const std::string three = kNil + "\x03" + kNil + kNil + "\x01" + k1 + k1 + k1;
    p.restoreTrussLiftPoints(three);
    EXPECT_EQ(liveOfType(p, LiftPoint::kTypeFlag), 0u);
}

TEST(LiftPointText, PanelWithoutTrussesRemovesEveryPoint)
{
    TwoTrusses f;
    subPlate& p = *f.panel;
    const std::string withPoints = p.trussLiftPointText();
    auto withoutTrusses = PanelOnRegion(0, false);
    const std::string empty = withoutTrusses.panel->trussLiftPointText();
    EXPECT_EQ(empty, kNil + kNil);
    p.restoreTrussLiftPoints(empty);
    EXPECT_EQ(liveOfType(p, LiftPoint::kTypeFlag), 0u);
    withoutTrusses.panel->restoreTrussLiftPoints(withPoints);  // no truss bars: nothing made
    EXPECT_EQ(liveOfType(*withoutTrusses.panel, LiftPoint::kTypeFlag), 0u);
}

TEST(LiftPointText, LinkedObjectsComeBackAsLiftingRingsOfKindOne)
{
    TwoTrusses f;
    subPlate& p = *f.panel;
    auto other = makeObject<LiftRing>();  // a ring of another kind stays
    other->kind = 0;
    p.addChild(other);
    const std::string text = p.linkedObjectsText();
    p.restoreLinkedObjects(text);
    EXPECT_TRUE(f.ring->isRemoved());
    EXPECT_FALSE(other->isRemoved());
    EXPECT_EQ(liveOfType(p, LiftRing::kTypeFlag, 1), 1u);
    EXPECT_EQ(p.linkedObjectsText(), text);
    const std::string two = kNil + "\x02" + k1 + k0 + k0 + k2 + k0 + k1;
    p.restoreLinkedObjects(two);
    EXPECT_EQ(liveOfType(p, LiftRing::kTypeFlag, 1), 2u);
    EXPECT_EQ(p.linkedObjectsText(), two);
}

TEST(LiftPointText, DamagedTextsChangeNothing)
{
    TwoTrusses f;
    subPlate& p = *f.panel;
    const std::string truss = p.trussLiftPointText();
    const std::string linked = p.linkedObjectsText();
    std::vector<std::pair<std::string, bool>> cases;  // text, for the truss pair
    for (size_t n = 0; n < truss.size(); ++n)
        cases.emplace_back(truss.substr(0, n), true);
    for (size_t n = 0; n < linked.size(); ++n)
        cases.emplace_back(linked.substr(0, n), false);
    // Counts far beyond the bytes left.
    cases.emplace_back(kNil + "\xbf\xff\xff\xff\x07", true);
    cases.emplace_back(kNil + "\x01\xbf\xff\xff\xff\x07" + k1, true);
    cases.emplace_back(kNil + "\xbf\xff\xff\xff\x07" + k1 + k1 + k1, false);
    for (const auto& [text, trussText] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        if (trussText) {
            EXPECT_THROW(p.restoreTrussLiftPoints(text), LoaderError);
        } else {
            EXPECT_THROW(p.restoreLinkedObjects(text), LoaderError);
        }
        EXPECT_EQ(p.trussLiftPointText(), truss);
        EXPECT_EQ(p.linkedObjectsText(), linked);
        EXPECT_FALSE(f.ring->isRemoved());
    }
}
