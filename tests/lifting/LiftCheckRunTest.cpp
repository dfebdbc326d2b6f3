#include "lifting/LiftCheckRun.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RecordingConsole.h"
#include "beam/Beam2.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

// A member of fixed weight and capacities, of any kind the run does not check.
class WeighedMember : public BaseObject {
public:
    WeighedMember(float weightKg, std::vector<float> capacitiesKg) : weightKg(weightKg), capacitiesKg(std::move(capacitiesKg)) {}
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    float getWeight() override { return weightKg; }
    std::vector<float> getLiftingCapacities() override { return capacitiesKg; }
    uint32_t flag = 0x20000000;  // no kind the run checks
    float weightKg;
    std::vector<float> capacitiesKg;
};

TEST(LiftCheckRun, SelectionWalk)
{
    ObjectManager manager;
    testsupport::RecordingConsole console;
    LiftCheckRun run;

    EXPECT_EQ(run.run({}, LiftCheckSettings{}), 0);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "[doc命令] 但是选中物体0个");
    EXPECT_EQ(console.lines[0].level, kConsoleHint);

    auto other = std::make_shared<WeighedMember>(100.0f, std::vector<float>{});
    EXPECT_EQ(run.run({other}, LiftCheckSettings{}), 0);
    EXPECT_EQ(console.lines.back().text, "[doc命令] 但是符合类型物体0个，目前支持板梁柱墙楼梯");

    // A slab region of three panels, one of them again on its own, and a beam: five rows in
    // selection order, each with a record of its own.
    auto region = std::make_shared<Plate>();
    for (int i = 0; i < 3; ++i)
        region->addChild(std::make_shared<subPlate>());
    auto beam = std::make_shared<Beam2>();
    const std::shared_ptr<BaseObject> firstPanel = region->children.front();
    EXPECT_EQ(run.run({region, firstPanel, beam, other}, LiftCheckSettings{}), 5);
    ASSERT_EQ(run.rows.size(), 5u);
    EXPECT_EQ(run.liftCheckRecords.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::holds_alternative<liftverify_plate>(*run.rows[i].record.lock()));
        // Panels without an outline cannot be checked; without truss points the ring template.
        EXPECT_EQ(run.rows[i].resultCode, kLiftComputationError);
        EXPECT_EQ(run.rows[i].templateKey, kLiftTemplatePlate4Rings);
        EXPECT_FALSE(run.rows[i].passed);
    }
    EXPECT_EQ(run.rows[3].member.lock(), firstPanel);
    EXPECT_NE(run.rows[3].record.lock(), run.rows[0].record.lock());
    EXPECT_TRUE(std::holds_alternative<liftverify_beam>(*run.rows[4].record.lock()));
    EXPECT_EQ(run.rows[4].templateKey, kLiftTemplateBeam);
    EXPECT_EQ(run.rows[4].resultCode, kLiftNoLiftingParts);

    // The next run drops the records the rows pointed to.
    const std::weak_ptr<LiftCheckRecord> old = run.rows[0].record;
    run.run({beam}, LiftCheckSettings{});
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(run.rows.size(), 1u);
}

TEST(LiftCheckRun, RowsCapacitiesFilterSortAndTexts)
{
    LiftCheckRun run;
    LiftCheckSettings s;
    s.liftAngle = 90;
    run.run({}, s);  // reads the angle and the ratio
    auto heavy = std::make_shared<WeighedMember>(5000.0f, std::vector<float>{2000.0f, 2000.0f});
    auto light = std::make_shared<WeighedMember>(1000.0f, std::vector<float>{2000.0f, 2000.0f});
    auto odd = std::make_shared<WeighedMember>(1000.0f, std::vector<float>{});
    run.addLiftCheckRow(*heavy, std::make_shared<LiftCheckRecord>(), 4, kLiftPassed);
    run.addLiftCheckRow(*light, std::make_shared<LiftCheckRecord>(), 4, kLiftConcreteTension);
    run.addLiftCheckRow(*odd, std::make_shared<LiftCheckRecord>(), 7, 0x4000);
    run.rows[0].name = "YB-10";  // members without a floor have no qualified name
    run.rows[1].name = "YB-2";
    const LiftCheckRow& h = run.rows[0];
    EXPECT_FLOAT_EQ(h.verticalCapacity, 4000.0f);
    EXPECT_FLOAT_EQ(h.requiredCapacity, 6000.0f);
    // Its own check passed, but its two rings cannot carry it: the row fails, in red.
    EXPECT_FALSE(h.passed);

    const LiftRowTexts ht = liftCheckRowTexts(h);
    EXPECT_EQ(ht.capacity, "4.00T");
    EXPECT_EQ(ht.required, "6.00T");
    EXPECT_TRUE(ht.shortCapacity);
    EXPECT_EQ(ht.result, "吊装承载力不足");
    EXPECT_TRUE(ht.resultRed);
    const LiftRowTexts lt = liftCheckRowTexts(run.rows[1]);
    EXPECT_EQ(lt.result, "正截面法向拉应力不满足");
    EXPECT_TRUE(lt.resultRed);
    EXPECT_FALSE(lt.shortCapacity);
    // A code without a message never reads as passed.
    const LiftRowTexts ot = liftCheckRowTexts(run.rows[2]);
    EXPECT_EQ(ot.result, "未通过 0x4000");
    EXPECT_TRUE(ot.resultRed);
    LiftCheckRow zero = run.rows[2];
    zero.resultCode = 0;
    EXPECT_EQ(liftCheckRowTexts(zero).result, "未通过 0x0");

    auto names = [](const std::vector<const LiftCheckRow*>& shown) {
        std::vector<std::string> out;
        for (const LiftCheckRow* r : shown)
            out.push_back(r->name);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::Passed, LiftRowOrder::Name, true)), V{});
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::Failed, LiftRowOrder::Name, true)),
              (V{"", "YB-2", "YB-10"}));
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::All, LiftRowOrder::Name, true)), (V{"", "YB-2", "YB-10"}));
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::All, LiftRowOrder::Name, false)), (V{"YB-10", "YB-2", ""}));
    // Margins: heavy -2000, light 2800, odd -1200.
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::All, std::nullopt, true)), (V{"YB-10", "", "YB-2"}));
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::All, LiftRowOrder::RequiredCapacity, false)),
              (V{"YB-10", "YB-2", ""}));
    EXPECT_EQ(names(liftCheckShownRows(run.rows, LiftRowFilter::All, LiftRowOrder::VerticalCapacity, true)).front(), "");

    // Four rings count as three: 4 x 1000 kg carry 3000 kg. A member of 2400 kg (2880 kg with the
    // factor 1.2) passes on them, one of 2600 kg (3120 kg) does not, although the four rings'
    // sum would carry it; the smallest capacities are the ones counted.
    struct Case {
        float weight;
        std::vector<float> capacities;
        float vertical;
        bool passed;
    };
    for (const Case& c : {Case{2400.0f, {1000, 1000, 1000, 1000}, 3000.0f, true},
                          Case{2600.0f, {1000, 1000, 1000, 1000}, 3000.0f, false},
                          Case{2600.0f, {2000, 500, 1000, 1000}, 2500.0f, false},
                          Case{3000.0f, {1000, 1000, 1000, 1000, 1000, 1000}, 3000.0f, false},
                          Case{2400.0f, {1000, 1000, 1000}, 3000.0f, true},
                          Case{1000.0f, {}, 0.0f, false}}) {
        SCOPED_TRACE(c.weight);
        auto member = std::make_shared<WeighedMember>(c.weight, c.capacities);
        run.addLiftCheckRow(*member, std::make_shared<LiftCheckRecord>(), 4, kLiftPassed);
        EXPECT_FLOAT_EQ(run.rows.back().verticalCapacity, c.vertical);
        EXPECT_EQ(run.rows.back().passed, c.passed);
        EXPECT_EQ(liftCheckRowTexts(run.rows.back()).result, c.passed ? "通过" : "吊装承载力不足");
    }

    // A sling at 30 degrees halves the vertical capacity.
    s.liftAngle = 30;
    run.run({}, s);
    run.addLiftCheckRow(*heavy, std::make_shared<LiftCheckRecord>(), 4, kLiftPassed);
    EXPECT_NEAR(run.rows[0].verticalCapacity, 2000.0f, 0.01f);
}

}  // namespace
}  // namespace zel
