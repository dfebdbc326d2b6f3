// The numbering state kept in an object's property map: each accessor reads and writes its own
// key (the names other code and older objects hold it under), falls back when the key is missing
// or holds another type, and leaves the other two values alone.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>

#include "building/NumberingState.h"
#include "column/Column2.h"

using namespace zel;

namespace {

struct StateCase {
    const char* key;
    std::function<int64_t(const BaseObject&)> read;
    std::function<void(BaseObject&, int64_t)> write;
    int64_t fallback;
    int64_t written;
    std::any stored;  // the same value as the property map holds it
};

std::vector<StateCase> stateCases()
{
    return {
        {"numbering.enabled", [](const BaseObject& o) { return int64_t(numberingEnabled(o)); },
         [](BaseObject& o, int64_t v) { setNumberingEnabled(o, v != 0); }, 1, 0, std::any(false)},
        {"numbering.identityGroup", [](const BaseObject& o) { return identityGroup(o); },
         [](BaseObject& o, int64_t v) { setIdentityGroup(o, v); }, -1, 41, std::any(int64_t(41))},
        {"numbering.changed", [](const BaseObject& o) { return int64_t(numberChanged(o)); },
         [](BaseObject& o, int64_t v) { setNumberChanged(o, v != 0); }, 0, 1, std::any(true)},
    };
}

TEST(NumberingState, EachValueLivesUnderItsOwnKey)
{
    const auto cases = stateCases();
    for (size_t c = 0; c < cases.size(); ++c) {
        const StateCase& sc = cases[c];
        SCOPED_TRACE(sc.key);
        // Missing: the fallback.
        auto fresh = makeObject<Column2>();
        EXPECT_EQ(sc.read(*fresh), sc.fallback);
        // Written through the accessor: stored under the key, read back, the others untouched.
        auto written = makeObject<Column2>();
        sc.write(*written, sc.written);
        EXPECT_EQ(written->properties.size(), 1u);
        EXPECT_EQ(written->properties.count(sc.key), 1u);
        EXPECT_EQ(sc.read(*written), sc.written);
        for (size_t other = 0; other < cases.size(); ++other) {
            if (other != c) {
                EXPECT_EQ(cases[other].read(*written), cases[other].fallback) << cases[other].key;
            }
        }
        // Set under the key by other code: read by the accessor.
        auto set = makeObject<Column2>();
        set->setProperty(sc.key, sc.stored);
        EXPECT_EQ(sc.read(*set), sc.written);
        // Another type under the key: the fallback.
        auto mistyped = makeObject<Column2>();
        mistyped->setProperty(sc.key, std::any(std::string("x")));
        EXPECT_EQ(sc.read(*mistyped), sc.fallback);
        // Written twice: one entry, the last value.
        sc.write(*written, sc.fallback);
        EXPECT_EQ(written->properties.size(), 1u);
        EXPECT_EQ(sc.read(*written), sc.fallback);
    }
}

TEST(NumberingState, RemovedOrSwitchedOffComponentsTakeNoPart)
{
    auto column = makeObject<Column2>();
    EXPECT_TRUE(takesPartInNumbering(*column));
    setNumberingEnabled(*column, false);
    EXPECT_FALSE(takesPartInNumbering(*column));
    setNumberingEnabled(*column, true);
    EXPECT_TRUE(takesPartInNumbering(*column));
    column->setRemoved(true, false, false);
    EXPECT_FALSE(takesPartInNumbering(*column));
}

}  // namespace
