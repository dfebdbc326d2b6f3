// Bindings held in the object (the first few) and in the list after them answer as one list of
// key-value pairs kept in the order they were first set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vorn/core/UserObjectBindings.h"

namespace {

// The bindings as one growable list searched in order.
class ListBindings {
public:
    void setUserAny(std::string_view key, const VORN::Any& value)
    {
        for (auto& [k, v] : mValues)
            if (k == key) {
                v = value;
                return;
            }
        if (mValues.empty())
            mValues.reserve(4);
        mValues.emplace_back(std::string(key), value);
    }
    const VORN::Any& getUserAny(std::string_view key) const
    {
        static const VORN::Any empty;
        for (const auto& [k, v] : mValues)
            if (k == key)
                return v;
        return empty;
    }
    void eraseUserAny(std::string_view key)
    {
        for (auto it = mValues.begin(); it != mValues.end(); ++it)
            if (it->first == key) {
                mValues.erase(it);
                return;
            }
    }
    size_t size() const { return mValues.size(); }
    void clear() { mValues.clear(); }

private:
    std::vector<std::pair<std::string, VORN::Any>> mValues;
};

int valueOf(const VORN::Any& a)
{
    const int* v = a.get<int>();
    return v ? *v : -1;
}

const std::vector<std::string> kKeys = {"SC", "EC", "LS", "a", "b", "", "a fairly long key past the short form",
                                        "LS2", "x"};

// Runs 400 rounds of random sets, erasures and clears on the bindings and on the oracle, the
// bindings setting each value through `set`, and checks after every step that both answer alike
// for every key. `atRoundEnd` looks at the bindings and the oracle after each round.
template <class Oracle, class Set, class AtRoundEnd>
void expectAnswersAsOracle(unsigned seed, Set set, AtRoundEnd atRoundEnd)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 400; ++round) {
        VORN::UserObjectBindings bindings;
        Oracle oracle;
        const int steps = static_cast<int>(rng() % 60);
        for (int s = 0; s < steps; ++s) {
            const std::string& key = kKeys[rng() % kKeys.size()];
            const unsigned what = rng() % 10;
            if (what < 6) {
                const int value = static_cast<int>(rng() % 1000);
                set(bindings, key, value);
                oracle.setUserAny(key, VORN::Any(value));
            } else if (what < 9) {
                bindings.eraseUserAny(key);
                oracle.eraseUserAny(key);
            } else {
                bindings.clear();
                oracle.clear();
            }
            ASSERT_EQ(bindings.size(), oracle.size()) << round << ' ' << s;
            for (const std::string& k : kKeys) {
                EXPECT_EQ(bindings.getUserAny(k).isEmpty(), oracle.getUserAny(k).isEmpty()) << k;
                EXPECT_EQ(valueOf(bindings.getUserAny(k)), valueOf(oracle.getUserAny(k))) << k;
            }
        }
        atRoundEnd(bindings, oracle);
    }
}

}  // namespace

TEST(UserObjectBindingsInline, AnswersAsTheListForm)
{
    expectAnswersAsOracle<ListBindings>(
        5, [](VORN::UserObjectBindings& b, const std::string& key, int value) { b.setUserAny(key, VORN::Any(value)); },
        [](const VORN::UserObjectBindings& b, const ListBindings& oracle) {
            // A copy answers the same.
            const VORN::UserObjectBindings copy = b;
            for (const std::string& k : kKeys)
                EXPECT_EQ(valueOf(copy.getUserAny(k)), valueOf(oracle.getUserAny(k))) << k;
        });
}

TEST(UserObjectBindingsInline, BindingNewKeysInPlaceAnswersAsSettingThem)
{
    // Oracle: the same steps with every new key set through setUserAny.
    expectAnswersAsOracle<VORN::UserObjectBindings>(
        11,
        [](VORN::UserObjectBindings& b, const std::string& key, int value) {
            if (b.getUserAny(key).isEmpty())
                b.bindNew(key, value);
            else
                b.setUserAny(key, VORN::Any(value));
        },
        [](const VORN::UserObjectBindings&, const VORN::UserObjectBindings&) {});
    // Pointer values keep their type, as a renderable's shader values are read back.
    float f = 1.0f;
    bool b = true;
    VORN::UserObjectBindings bound;
    bound.bindNew("LS", &f);
    bound.bindNew("EC", &b);
    ASSERT_NE(bound.getUserAny("LS").get<float*>(), nullptr);
    EXPECT_EQ(*bound.getUserAny("LS").get<float*>(), &f);
    ASSERT_NE(bound.getUserAny("EC").get<bool*>(), nullptr);
    EXPECT_EQ(*bound.getUserAny("EC").get<bool*>(), &b);
    EXPECT_EQ(bound.getUserAny("LS").get<bool*>(), nullptr);
}
