// Applying a new settings record to a beam: the change groups, the undo mask, the regeneration
// requests raised, undo and the refresh of the members around the beam.
#include <gtest/gtest.h>

#include <functional>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

// Each test builds a fresh Fixture, copies the beam's current setting into a second record,
// changes one value and hands that record to applyBeamSetting. What the call did is then read from
// the beam's dirty flags, folded by requests() into a short string of letters, and from the undo
// group and stack. The fixture ends its setup with the flags cleared, so a letter in the string
// comes from the edit under test. The property library outlives a fixture, so it is emptied on
// both construction and destruction.
struct Fixture {
    UndoStack undo;
    std::shared_ptr<Beam2> beam = makeObject<Beam2>();
    std::shared_ptr<SearchResult> result = std::make_shared<SearchResult>(3);
    Fixture()
    {
        getPropertyLibrary(kPropertyBeamSection).clear();
        result->beamSettingName = "KL3";
        // The section record has to exist under the name held by the result before the beam is
        // linked to that result.
        auto d = getOrCreateBeam2DData("KL3");
        d->width = 0.3f;
        d->height = 0.6f;
        beam->linkReference(result);
        beam->height = 0.6f;
        // Must stay last: requests left over from the setup would otherwise show up in the strings
        // the tests compare.
        clearRequests(*beam);
    }
    ~Fixture() { getPropertyLibrary(kPropertyBeamSection).clear(); }

    static void clearRequests(Beam2& b)
    {
        for (uint8_t* f : flags(b))
            *f = 0;
        b.dirtyFlags[2] = 0;
    }
    static std::vector<uint8_t*> flags(Beam2& b)
    {
        // The order is tied to the letters in requests(): entry i is reported as letter i, so a
        // flag added here needs its letter at the same place. The pointers lead into the beam and
        // are valid only while it lives.
        return {&b.dirtyBottomBars, &b.dirtySideBars,  &b.dirtySideBarBreaks, &b.dirtyHoops,
                &b.dirtySpecialEnds, &b.dirtyShroud,   &b.dirtyRings,         &b.dirtyErectionBars,
                &b.dirtyAdditionalErectionBars, &b.dirtyHaunchBars, &b.dirtyBuiltIns, &b.dirtyDimensions,
                &b.labelDirty};
    }
    // Requests as letters: B bottom, S side, K side breaks, H hoops, E special ends, T ties, R rings,
    // X erection, A hangers, U haunch bars, I built-ins, D dimensions, L labels, M render.
    std::string requests()
    {
        const char* names = "BSKHETRXAUIDL";
        std::string out;
        const auto f = flags(*beam);
        for (size_t i = 0; i < f.size(); ++i)
            if (*f[i])
                out += names[i];
        // The render state is asked through a call rather than read from a listed flag, so M is
        // added by hand and always ends the string.
        if (beam->isRenderDataDirty())
            out += 'M';
        return out;
    }
};

struct Case {
    const char* name;
    std::function<void(beamSetting2&)> change;
    // Compared as a whole string, so letters must be in the order of flags(): hoops, ties,
    // erection bars and dimensions give "HTXD", and an extra request fails as much as a missing
    // one.
    const char* requests;
    std::vector<int> maskBytes;  // bytes set to 1 (empty: all 0xFF)
};

TEST(BeamSettingsApply, OneChangedFieldEach)
{
    const std::vector<Case> cases = {
        {"ring type", [](beamSetting2& s) { s.mRingTypeName = "LDT_2"; }, "RD", {8, 13}},
        {"ring count", [](beamSetting2& s) { s.mRingsCount = 4; }, "RD", {8, 13}},
        {"row spacing", [](beamSetting2& s) { s.mRebarVSpace_Bottom = 0.12f; }, "HTXD", {3, 4, 6, 7, 9, 13}},
        {"tie radius", [](beamSetting2& s) { s.mShroudRadius = 0.005f; }, "TD", {7, 13}},
        {"cover depth", [](beamSetting2& s) { s.mProtection_Layer_Thickness = 0.03f; }, "BSKHETRXAUIDLM",
         {13}},
        {"haunch length", [](beamSetting2& s) { s.haunches[1].mAxillData_length = 0.8f; }, "HTUDLM",
         {1, 6, 7, 11, 13}},
        {"special-end count", [](beamSetting2& s) { s.EditBoxEndHoopNum = 5; }, "SED", {13, 14}},
        {"hanger count", [](beamSetting2& s) { s.mAdditionalErection_count = 3; }, "AD", {10, 13}},
        // every hanging-strip value is a shape change
        {"strip width", [](beamSetting2& s) { s.mLineWidth = 0.15f; }, "SEDLM", {}},
        {"strip side", [](beamSetting2& s) { s.mLineLeft = 1; }, "SEDLM", {}},
        {"height", [](beamSetting2& s) { s.mHeight = 0.7f; }, "SEDLM", {}},
        {"plate type", [](beamSetting2& s) { s.mConsolidatePlateType = 1; }, "DLM", {13}},
        {"side-bar breaks", [](beamSetting2& s) { s.mTwistIngoreBreak = 1; }, "SKED", {4, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Set beforehand to show which edits drop a manual ring layout: only the ring count does,
        // although the ring type gives the same mask bytes and requests.
        f.beam->manualRingLayout = true;
        beamSetting2 next;
        next.assign(*f.beam->setting);
        c.change(next);
        // Taken before the apply, while the beam still holds the old values; afterwards the two
        // records would compare equal.
        const BeamChangeFlags mask = Beam2::changeMask(Beam2::compareSettings(next, *f.beam->setting));
        if (c.maskBytes.empty()) {
            for (uint8_t b : mask)
                EXPECT_EQ(b, 0xFF);
        } else {
            for (int i = 0; i < 16; ++i) {
                const bool set = std::find(c.maskBytes.begin(), c.maskBytes.end(), i) != c.maskBytes.end();
                // Only zero or non-zero is checked. Cover depth and plate type both set byte 13
                // alone yet raise different requests, so these positions do not by themselves
                // determine the requests.
                EXPECT_EQ(mask[size_t(i)] != 0, set) << "byte " << i;
            }
        }
        UndoBase* group = nullptr;
        f.beam->applyBeamSetting(next, group, true);
        EXPECT_NE(group, nullptr);
        EXPECT_EQ(f.requests(), c.requests);
        EXPECT_EQ(f.beam->manualRingLayout, std::string(c.name) != "ring count");
        next.storeRingTypeName();  // the applied record names the ring record it resolves to
        EXPECT_TRUE(beamSetting2::sameValues(*f.beam->setting, next));
    }
}

TEST(BeamSettingsApply, EqualRecordDoesNothing)
{
    Fixture f;
    beamSetting2 next;
    next.assign(*f.beam->setting);
    // A difference of 0.0004 lies within the comparison's tolerance, so the record counts as
    // equal: no undo group, no undo record, no request.
    next.mKeyHole_Depth += 0.0004f;
    UndoBase* group = nullptr;
    f.beam->applyBeamSetting(next, group, true);
    EXPECT_EQ(group, nullptr);
    EXPECT_TRUE(f.undo.activeRecords().empty());
    EXPECT_EQ(f.requests(), "");
}

TEST(BeamSettingsApply, BottomEndCodes)
{
    // Both codes differ from the starting 1, but only 0x100 asks for new bottom bars, so a plain
    // inequality test would not do. A new fixture per code keeps the flag raised by the first from
    // leaking into the second.
    for (const auto& [to, request] : {std::pair<int32_t, bool>{0x100, true}, {3, false}}) {
        Fixture f;
        f.beam->setting->mRebarExtendType_Bottom_left = 1;
        beamSetting2 next;
        next.assign(*f.beam->setting);
        next.mRebarExtendType_Bottom_left = to;
        UndoBase* group = nullptr;
        f.beam->applyBeamSetting(next, group, false);
        EXPECT_EQ(f.beam->dirtyBottomBars != 0, request) << to;
    }
}

TEST(BeamSettingsApply, UndoRestoresTheRecord)
{
    Fixture f;
    beamSetting2 next;
    next.assign(*f.beam->setting);
    next.mRingsCount = 5;
    UndoBase* group = nullptr;
    f.beam->applyBeamSetting(next, group, true);
    EXPECT_EQ(f.beam->setting->mRingsCount, 5);
    f.undo.undo();
    // The fixture never sets the ring count; 3 is what the beam starts with.
    EXPECT_EQ(f.beam->setting->mRingsCount, 3);
    f.undo.redo();
    EXPECT_EQ(f.beam->setting->mRingsCount, 5);
}

TEST(BeamSettingsApply, HeightChangeRefreshesTheMembersAround)
{
    Fixture f;
    auto otherResult = std::make_shared<SearchResult>(3);
    auto columnResult = std::make_shared<SearchResult>(1);
    auto wallResult = std::make_shared<SearchResult>(2);
    auto other = makeObject<Beam2>();
    auto column = makeObject<Column2>();
    auto wall = makeObject<Wall_prefab3D>();
    other->linkReference(otherResult);
    column->linkReference(columnResult);
    wall->linkReference(wallResult);
    for (const auto& r : {otherResult, columnResult, wallResult})
        f.result->addLink(r);
    Fixture::clearRequests(*other);
    column->verticalBarsDirty = column->hoopsDirty = 0;
    wall->needsRefresh = 0;

    beamSetting2 next;
    next.assign(*f.beam->setting);
    next.mHeight = 0.8f;
    UndoBase* group = nullptr;
    f.beam->applyBeamSetting(next, group, true);
    EXPECT_EQ(f.undo.activeRecords().size(), 1u);  // one undo group for all of them
    // The neighbouring beam gets new bottom bars, which the height case above does not request for
    // the edited beam itself, while its label stays untouched.
    EXPECT_EQ(other->dirtyBottomBars, 1);
    EXPECT_EQ(other->labelDirty, 0);
    EXPECT_EQ(column->verticalBarsDirty, 1);
    EXPECT_EQ(column->hoopsDirty, 1);
    EXPECT_EQ(wall->needsRefresh, 1);
    f.undo.undo();
    // Undo brings back the automatic marker, not the 0.6 of the section record.
    EXPECT_EQ(f.beam->setting->mHeight, beamSetting2::kAutomatic);
}

}  // namespace
}  // namespace zel
