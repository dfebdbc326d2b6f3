// The beam identification record built from one gathering of the beam's bars against the former
// builder (each half on its own, bars copied and measured per half, sort keys worked out in each
// comparison), on random beams with bars edited behind their builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BeamFixture.h"
#include "FormerBeamIdData.h"
#include "beam/BeamIdRecordKeeping.h"
#include "catalogue/BeamBuildInProperty.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

void expectSameRecord(const IDData& expected, const IDData& got, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(expected.typeFlag, got.typeFlag);
    EXPECT_EQ(expected.kind, got.kind);
    for (size_t k = 0; k < expected.lists.size(); ++k)
        EXPECT_EQ(expected.lists[k], got.lists[k]) << "list " << k;
}

// Bars edited as an editor or a load leaves them: removed, shapes emptied, ends swapped, arcs on
// corners, plates linked or removed, moved, repeated (equal sort keys), groups reordered.
void editBars(Beam2& beam, std::mt19937& rng)
{
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> shift(-0.3f, 0.3f);
    for (RebarBatch* group : beam.barSlots) {
        if (!group || pick(rng) < 3)
            continue;
        auto& bars = group->editRebars();
        if (pick(rng) == 0)
            std::shuffle(bars.begin(), bars.end(), rng);
        const size_t count = bars.size();
        for (size_t i = 0; i < count; ++i) {
            const auto& bar = bars[i];
            if (!bar)
                continue;
            switch (pick(rng)) {
            case 0: bar->assignRemoved(true); break;
            case 1:
                for (SingleLine& line : bar->editShape().lines)
                    line.vertices.clear(), line.markArcsStale();
                break;
            case 2:
                for (SingleLine& line : bar->editShape().lines)
                    std::reverse(line.vertices.begin(), line.vertices.end()), line.markArcsStale();
                std::reverse(bar->editShape().lines.begin(), bar->editShape().lines.end());
                break;
            case 3:
                for (SingleLine& line : bar->editShape().lines)
                    for (size_t v = 1; v < line.vertices.size(); ++v)
                        if (pick(rng) < 4) {
                            line.vertices[v].arcValue = (pick(rng) < 5 ? 1 : -1) * (0.02f + 0.01f * float(pick(rng)));
                            line.markArcsStale();
                        }
                break;
            case 4:
                bar->editStartPlate() = std::make_shared<AnchorPlate>();
                bar->startPlate->removed = pick(rng) < 3;
                if (pick(rng) < 5)
                    bar->editEndPlate() = std::make_shared<AnchorPlate>();
                break;
            case 5: bar->assignOffset(bar->offset + VORN::Vector3(shift(rng), shift(rng), shift(rng))); break;
            case 6:
                if (pick(rng) < 3) {
                    bars.push_back(bar);  // the same bar twice
                } else if (i > 0 && bars[i - 1] && !bars[i - 1]->shape.lines.empty() && !bar->shape.lines.empty() &&
                           !bars[i - 1]->shape.lines.front().vertices.empty() &&
                           !bar->shape.lines.front().vertices.empty()) {
                    // Starting where the bar before starts: equal sort keys keep the group's order.
                    const auto& from = bars[i - 1]->shape.lines.front().vertices.front();
                    auto& to = bar->editShape().lines.front().vertices.front();
                    bar->assignOffset(bars[i - 1]->offset);
                    to.x = from.x, to.y = from.y, to.z = from.z;
                    bar->editShape().lines.front().markArcsStale();
                }
                break;
            case 7: bar->assignRadius(0.004f + 0.001f * float(pick(rng))); break;
            default: break;
            }
        }
    }
}

std::shared_ptr<Beam2> randomBeam(BeamFloor& f, std::mt19937& rng, float z)
{
    std::uniform_int_distribution<int> pick(0, 9);
    const float length = 3.0f + 0.37f * float(pick(rng));
    auto beam = f.beam(0, z, length, z + 0.3f, pick(rng) == 0 ? "B-missing" : pick(rng) < 5 ? "B-test" : "B-wide");
    beamSetting2& s = *beam->setting;
    s.mRingsCount = pick(rng) % 4;
    for (auto& h : s.haunches)
        if (pick(rng) < 2) {
            h.AxillData_Create = 1;
            h.mAxillData_length = 0.2f + 0.05f * float(pick(rng));
            h.mAxillData_width = 0.1f + 0.02f * float(pick(rng));
        }
    s.UseSpecialEnd = pick(rng) < 3 ? 1 : 0;
    s.mIsSetConsolidatePlate = pick(rng) < 5 ? 1 : 0;
    s.mConsolidatePlateType = pick(rng);
    if (pick(rng) < 4) {
        s.mRebar_Type_Hooping = 1;
        s.mAnti_Earthquake_Level = 1 + pick(rng) % 3;
    }
    beam->orientationMarkAngle = 30 * pick(rng) - 90;
    for (int k = pick(rng) % 4; k > 0; --k)
        beam->builtIns.push_back(std::make_shared<WallBuildIn_base>(
            VORN::Vector2(0.3f * float(pick(rng)), 0.05f * float(pick(rng))), pick(rng) % 2, "id-hole"));
    beam->regenerate();
    editBars(*beam, rng);
    return beam;
}

// The beam types and the build-in hole the random beams name.
void defineRandomBeamTypes()
{
    defineBeamType("B-test");
    defineBeamType("B-wide", 0.4f, 0.7f);
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("id-hole"));
    hole->type = 0;
}

TEST(BeamIdentityFacts, RandomBeamsGiveTheRecordsOfTheFormerBuilder)
{
    defineRandomBeamTypes();
    std::mt19937 rng(7207);
    size_t hoops = 0, bars = 0;
    for (int round = 0; round < 12; ++round) {
        BeamFloor f;
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + " beam " + std::to_string(i));
            auto beam = randomBeam(f, rng, 1.0f * float(i));
            // Either builder may meet the lines' caches stale first.
            const bool formerFirst = rng() % 2 == 0;
            std::shared_ptr<IDData> former, merged;
            if (formerFirst)
                former = test::former_beam_id::formerMakeIdData(*beam);
            merged = beam->makeIdData();
            if (!formerFirst)
                former = test::former_beam_id::formerMakeIdData(*beam);
            expectSameRecord(*former, *merged, "merged");
            for (bool mirrored : {false, true})
                expectSameRecord(*test::former_beam_id::formerBuildIdData(*beam, mirrored), *beam->buildIdData(mirrored),
                                 mirrored ? "turned half" : "placed half");
            hoops += former->lists[14].size();
            bars += former->lists[8].size() + former->lists[4].size();
        }
    }
    // The random beams carry hoops and bars, so that the lists compared are not all empty.
    EXPECT_GT(hoops, 1000u);
    EXPECT_GT(bars, 500u);
}

// Every bar of the group rebuilt to its shape.
void rebuildEveryBar(RebarBatch& group)
{
    for (const auto& bar : group.rebars)
        if (bar)
            bar->rebuild();
}

// Every bar of the beam rebuilt, as the export's refresh settles them.
void rebuildEveryBar(Beam2& beam)
{
    for (RebarBatch* group : beam.barSlots)
        if (group)
            rebuildEveryBar(*group);
}

// Every bar line's caches built afresh, as they were built before rebuilt bars kept theirs.
void buildCachesAfresh(Beam2& beam)
{
    for (RebarBatch* group : beam.barSlots)
        if (group)
            for (const auto& bar : group->rebars)
                if (bar)
                    for (SingleLine& line : bar->editShape().lines)
                        line.buildArcCachesFirstForm();
}

// Twin beams take the same rebuilds and edits: bars rebuilt as the export's refresh rebuilds
// them (the same shapes again), hoops rebuilt after their sizes, bend radius or diameter were
// changed through their fields, the beam regenerated, bars edited behind their builder. The
// record of the beam whose lines keep their caches across rebuilds is the former builder's
// record of the twin whose lines' caches are always built afresh.
TEST(BeamIdentityFacts, RebuiltBarsGiveTheRecordsOfCachesBuiltAfresh)
{
    defineRandomBeamTypes();
    std::mt19937 rng(7208);
    size_t hoops = 0;
    for (int round = 0; round < 8; ++round) {
        BeamFloor fa, fb;
        for (int i = 0; i < 6; ++i) {
            const unsigned seed = unsigned(rng());
            std::mt19937 ra(seed), rb(seed);
            auto kept = randomBeam(fa, ra, 1.0f * float(i));
            auto fresh = randomBeam(fb, rb, 1.0f * float(i));
            for (int step = 0; step < 8; ++step) {
                const int action = int(rng() % 4);
                const float change = 0.002f * float(1 + rng() % 5);
                const int what = int(rng() % 4);
                for (Beam2* beam : {kept.get(), fresh.get()}) {
                    switch (action) {
                    case 0: rebuildEveryBar(*beam); break;
                    case 1:
                        if (beam->hoops)
                            for (const auto& bar : beam->hoops->rebars)
                                if (auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get())) {
                                    if (what == 3)
                                        hoop->assignRadius(hoop->radius + change);
                                    else
                                        (what == 0   ? hoop->hoopWidth
                                         : what == 1 ? hoop->hoopHeight
                                                     : hoop->bendRadius) += change;
                                    hoop->rebuild();
                                }
                        break;
                    case 2: beam->regenerate(); break;
                    default: editBars(*beam, beam == kept.get() ? ra : rb); break;
                    }
                }
                SCOPED_TRACE("round " + std::to_string(round) + " beam " + std::to_string(i) + " step " +
                             std::to_string(step) + " action " + std::to_string(action));
                const auto got = kept->makeIdData();
                buildCachesAfresh(*fresh);
                const auto expected = test::former_beam_id::formerMakeIdData(*fresh);
                expectSameRecord(*expected, *got, "merged");
                hoops += expected->lists[14].size();
            }
        }
    }
    EXPECT_GT(hoops, 1000u);
}

// One edit of the beam's bars through their writers, the same on twin beams given twin random
// sources: a vertex moved, a radius changed, a bar removed, a bar added with another's shape, the
// list reordered, every bar rebuilt, a bar moved, a hoop's kinds or a plate's removed flag (read
// by the record, counted by no bar) changed, or nothing at all (the record read again as it
// stood).
void editThroughWriters(Beam2& beam, std::mt19937& rng)
{
    std::vector<RebarBatch*> groups;
    for (RebarBatch* group : beam.barSlots)
        if (group && !group->rebars.empty())
            groups.push_back(group);
    const int action = int(rng() % 10);
    if (groups.empty() || action == 6)
        return;
    RebarBatch& group = *groups[rng() % groups.size()];
    auto& bars = group.rebars;
    const std::shared_ptr<RebarData> bar = bars[rng() % bars.size()];
    const float change = 0.01f * float(1 + rng() % 9);
    switch (action) {
    case 0:
        if (bar && !bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty()) {
            SingleLine& line = bar->editShape().lines.front();
            line.vertices.back().x += change;
            line.markArcsStale();
        }
        break;
    case 1:
        if (bar)
            bar->setRadius(bar->radius + 0.001f * float(1 + rng() % 3));
        break;
    case 2:
        if (bar)
            group.removeRebar(bar.get());
        break;
    case 3:
        if (bar) {
            auto added = group.addRebar(bar->kindFlag);
            added->setShape(bar->shape);
            added->assignOffset(bar->offset + VORN::Vector3(0, change, 0));
            added->setRadius(bar->radius);
            if (!added->shape.lines.empty() && !added->shape.lines.back().vertices.empty()) {
                added->editShape().lines.back().vertices.front().x -= change;
                added->editShape().lines.back().markArcsStale();
            }
        }
        break;
    case 4: {
        auto& list = group.editRebars();
        std::reverse(list.begin(), list.end());
        break;
    }
    case 7:
        if (bar)
            bar->assignOffset(bar->offset + VORN::Vector3(change, 0, change));
        break;
    case 8:
        if (auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get())) {
            hoop->hoopType = hoop->hoopType == 15 ? 6 : 15;
            hoop->innerHoopType += 1;
        }
        break;
    case 9:
        if (bar)
            for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                if (*plate)
                    (*plate)->removed = !(*plate)->removed;
        break;
    default: rebuildEveryBar(group); break;
    }
}

// The record is read again and again while its bars are edited through their writers: the
// lengths the beam keeps from one record to the next never stand in for bars whose lines
// changed. Each record is the former builder's record of a twin beam given the same edits.
TEST(BeamIdentityFacts, RecordsReadAgainAfterBarEditsGiveTheFormerRecords)
{
    defineRandomBeamTypes();
    std::mt19937 rng(7209);
    size_t bars = 0;
    for (int round = 0; round < 6; ++round) {
        BeamFloor fa, fb;
        for (int i = 0; i < 6; ++i) {
            const unsigned seed = unsigned(rng());
            std::mt19937 ra(seed), rb(seed);
            auto kept = randomBeam(fa, ra, 1.0f * float(i));
            auto twin = randomBeam(fb, rb, 1.0f * float(i));
            for (int step = 0; step < 14; ++step) {
                SCOPED_TRACE("round " + std::to_string(round) + " beam " + std::to_string(i) + " step " +
                             std::to_string(step));
                const auto got = kept->makeIdData();
                const auto expected = test::former_beam_id::formerMakeIdData(*twin);
                expectSameRecord(*expected, *got, "merged");
                bars += expected->lists[7].size() + expected->lists[13].size();
                const unsigned edit = unsigned(rng());
                std::mt19937 ea(edit), eb(edit);
                editThroughWriters(*kept, ea);
                editThroughWriters(*twin, eb);
            }
        }
    }
    EXPECT_GT(bars, 1000u);
}

// Every record read with the bar lists of the last one not taken, each group read again.
struct EveryGroupReadAgain {
    EveryGroupReadAgain() { keepBeamIdRecords(false); }
    ~EveryGroupReadAgain() { keepBeamIdRecords(true); }
};

// A bar listed in a group of the beam but owned by a group outside it, with the shape of a bar of
// that group moved aside: its edits raise the owner's count alone. Null when the beam has no bars.
std::shared_ptr<RebarData> listForeignBar(Beam2& beam, RebarBatch& owner, std::mt19937& rng)
{
    std::vector<RebarBatch*> groups;
    for (RebarBatch* group : beam.barSlots)
        if (group && !group->rebars.empty())
            groups.push_back(group);
    if (groups.empty())
        return nullptr;
    RebarBatch& group = *groups[rng() % groups.size()];
    const std::shared_ptr<RebarData> model = group.rebars[rng() % group.rebars.size()];
    if (!model)
        return nullptr;
    auto foreign = owner.addRebar(model->kindFlag);
    foreign->setShape(model->shape);
    foreign->assignOffset(model->offset + VORN::Vector3(0, 0.05f, 0));
    foreign->setRadius(model->radius);
    auto& list = group.editRebars();
    list.insert(list.begin() + std::ptrdiff_t(rng() % (list.size() + 1)), foreign);
    return foreign;
}

// One of the foreign bars edited through its writers: a vertex moved, its radius, its removal, a
// plate linked at its start.
void editForeignBar(const std::vector<std::shared_ptr<RebarData>>& foreign, std::mt19937& rng)
{
    if (foreign.empty())
        return;
    RebarData& bar = *foreign[rng() % foreign.size()];
    const float change = 0.01f * float(1 + rng() % 9);
    switch (rng() % 4) {
    case 0:
        if (!bar.shape.lines.empty() && !bar.shape.lines.front().vertices.empty()) {
            SingleLine& line = bar.editShape().lines.front();
            line.vertices.front().x -= change;
            line.markArcsStale();
        }
        break;
    case 1: bar.setRadius(bar.radius + 0.001f * float(1 + rng() % 3)); break;
    case 2: bar.assignRemoved(!bar.isRemoved()); break;
    default: bar.editStartPlate() = std::make_shared<AnchorPlate>(); break;
    }
}

// Records read one after another while the beam's bars are edited through their writers (the
// hoops' kinds and the plates' removed flags among them, which no count covers), bars owned
// outside the beam are listed in its groups and edited, or nothing changes: each record that
// takes the bar lists of the beam's last one is the record of every group read again, and the
// last is the former builder's record of the beam.
TEST(BeamIdentityFacts, KeptBarListsGiveTheRecordsOfEveryGroupReadAgain)
{
    defineRandomBeamTypes();
    std::mt19937 rng(7210);
    size_t bars = 0, foreignEdits = 0;
    for (int round = 0; round < 6; ++round) {
        BeamFloor f;
        for (int i = 0; i < 6; ++i) {
            auto beam = randomBeam(f, rng, 1.0f * float(i));
            auto outside = std::make_shared<RebarBatch>();
            std::vector<std::shared_ptr<RebarData>> foreign;
            for (int step = 0; step < 24; ++step) {
                SCOPED_TRACE("round " + std::to_string(round) + " beam " + std::to_string(i) + " step " +
                             std::to_string(step));
                const bool againFirst = rng() % 2 == 0;
                std::shared_ptr<IDData> again, got;
                if (againFirst) {
                    EveryGroupReadAgain off;
                    again = beam->makeIdData();
                }
                got = beam->makeIdData();
                if (!againFirst) {
                    EveryGroupReadAgain off;
                    again = beam->makeIdData();
                }
                expectSameRecord(*again, *got, "groups read again");
                // The former builder reads the lines through their writer, which raises the
                // counts: it reads the beam after its last record only.
                if (step == 23)
                    expectSameRecord(*test::former_beam_id::formerMakeIdData(*beam), *got, "former builder");
                bars += got->lists[7].size() + got->lists[13].size();
                // Half the beams list no foreign bar, so that their records keep the bar lists.
                switch (i % 2 == 0 ? 7 : rng() % 8) {
                case 0:
                    if (auto bar = listForeignBar(*beam, *outside, rng))
                        foreign.push_back(bar);
                    break;
                case 1:
                case 2:
                    editForeignBar(foreign, rng);
                    foreignEdits += foreign.empty() ? 0 : 1;
                    break;
                default: editThroughWriters(*beam, rng); break;
                }
            }
        }
    }
    EXPECT_GT(bars, 1000u);
    EXPECT_GT(foreignEdits, 30u);
}

// A beam's groups read, their bar lists kept, then a bar that a group outside the beam owns is
// listed and edited alone, the beam's groups showing their counts unchanged: the next record
// reads the edit.
TEST(BeamIdentityFacts, BarsOwnedOutsideTheBeamAreReadAgainAfterTheirEdits)
{
    defineRandomBeamTypes();
    BeamFloor f;
    auto beam = f.beam(0, 0, 5.0f, 0.3f, "B-test");
    beam->regenerate();
    ASSERT_TRUE(beam->bottomBars && !beam->bottomBars->rebars.empty());
    RebarBatch outside;
    const std::shared_ptr<RebarData>& model = beam->bottomBars->rebars.front();
    auto foreign = outside.addRebar(model->kindFlag);
    foreign->setShape(model->shape);
    foreign->setRadius(model->radius);
    beam->bottomBars->editRebars().push_back(foreign);
    const auto before = beam->makeIdData();
    beam->makeIdData();  // read with the lists kept
    const uint64_t count = beam->bottomBars->changeCount();
    SingleLine& line = foreign->editShape().lines.front();
    line.vertices.back().x += 0.25f;
    line.markArcsStale();
    ASSERT_EQ(beam->bottomBars->changeCount(), count);
    const auto after = beam->makeIdData();
    EXPECT_NE(before->lists[7], after->lists[7]);
    expectSameRecord(*test::former_beam_id::formerMakeIdData(*beam), *after, "former builder");
}

// The former test for bars to detail: a copy of each list's live bars, not empty.
bool formerHasDetailBars(const Beam2& beam)
{
    for (const RebarBatch* group : {beam.bottomBars, beam.sideBars, beam.hoops})
        if (group && !group->copyRebarList(true).empty())
            return true;
    return false;
}

// Random beams whose bars of every list are removed one after another in random order (and some
// put back): whether the beam has bars to detail is what the former test finds at every step,
// down to none left in the bottom, side and hoop lists.
TEST(BeamIdentityFacts, DetailBarsAreTheLiveBarsOfTheFormerTest)
{
    defineRandomBeamTypes();
    std::mt19937 rng(4411);
    int withBars = 0, without = 0;
    for (int i = 0; i < 12; ++i) {
        BeamFloor f;
        auto beam = randomBeam(f, rng, 1.0f * float(i));
        std::vector<std::shared_ptr<RebarData>> bars;
        for (RebarBatch* group : beam->barSlots)
            if (group)
                for (const auto& bar : group->rebars)
                    if (bar)
                        bars.push_back(bar);
        std::shuffle(bars.begin(), bars.end(), rng);
        for (size_t k = 0; k <= bars.size(); ++k) {
            SCOPED_TRACE("beam " + std::to_string(i) + " step " + std::to_string(k));
            const bool former = formerHasDetailBars(*beam);
            EXPECT_EQ(beam->hasDetailBars(), former);
            (former ? withBars : without) += 1;
            if (k < bars.size()) {
                bars[k]->assignRemoved(true);
                if (rng() % 5 == 0)
                    bars[rng() % (k + 1)]->assignRemoved(false);
            }
        }
        for (const auto& bar : bars)
            bar->assignRemoved(true);
        EXPECT_FALSE(beam->hasDetailBars());
    }
    EXPECT_GT(withBars, 0);
    EXPECT_GT(without, 0);
}

}  // namespace
