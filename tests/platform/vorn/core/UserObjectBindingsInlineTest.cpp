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

}  // namespace

TEST(UserObjectBindingsInline, AnswersAsTheListForm)
{
    std::mt19937 rng(5);
    const std::vector<std::string> keys = {"SC", "EC", "LS", "a", "b", "", "a fairly long key past the short form",
                                           "LS2", "x"};
    for (int round = 0; round < 400; ++round) {
        VORN::UserObjectBindings inlineForm;
        ListBindings listForm;
        const int steps = static_cast<int>(rng() % 60);
        for (int s = 0; s < steps; ++s) {
            const std::string& key = keys[rng() % keys.size()];
            const unsigned what = rng() % 10;
            if (what < 6) {
                const int value = static_cast<int>(rng() % 1000);
                inlineForm.setUserAny(key, VORN::Any(value));
                listForm.setUserAny(key, VORN::Any(value));
            } else if (what < 9) {
                inlineForm.eraseUserAny(key);
                listForm.eraseUserAny(key);
            } else {
                inlineForm.clear();
                listForm.clear();
            }
            ASSERT_EQ(inlineForm.size(), listForm.size()) << round << ' ' << s;
            for (const std::string& k : keys) {
                EXPECT_EQ(inlineForm.getUserAny(k).isEmpty(), listForm.getUserAny(k).isEmpty()) << k;
                EXPECT_EQ(valueOf(inlineForm.getUserAny(k)), valueOf(listForm.getUserAny(k))) << k;
            }
        }
        // A copy answers the same.
        const VORN::UserObjectBindings copy = inlineForm;
        for (const std::string& k : keys)
            EXPECT_EQ(valueOf(copy.getUserAny(k)), valueOf(listForm.getUserAny(k))) << k;
    }
}

TEST(UserObjectBindingsInline, BindingNewKeysInPlaceAnswersAsSettingThem)
{
    // Oracle: the same steps with every new key set through setUserAny.
    std::mt19937 rng(11);
    const std::vector<std::string> keys = {"SC", "EC", "LS", "a", "b", "", "a fairly long key past the short form",
                                           "LS2", "x"};
    for (int round = 0; round < 400; ++round) {
        VORN::UserObjectBindings inPlace;
        VORN::UserObjectBindings bySetting;
        const int steps = static_cast<int>(rng() % 60);
        for (int s = 0; s < steps; ++s) {
            const std::string& key = keys[rng() % keys.size()];
            const unsigned what = rng() % 10;
            const int value = static_cast<int>(rng() % 1000);
            if (what < 6) {
                if (inPlace.getUserAny(key).isEmpty())
                    inPlace.bindNew(key, value);
                else
                    inPlace.setUserAny(key, VORN::Any(value));
                bySetting.setUserAny(key, VORN::Any(value));
            } else if (what < 9) {
                inPlace.eraseUserAny(key);
                bySetting.eraseUserAny(key);
            } else {
                inPlace.clear();
                bySetting.clear();
            }
            ASSERT_EQ(inPlace.size(), bySetting.size()) << round << ' ' << s;
            for (const std::string& k : keys) {
                EXPECT_EQ(inPlace.getUserAny(k).isEmpty(), bySetting.getUserAny(k).isEmpty()) << k;
                EXPECT_EQ(valueOf(inPlace.getUserAny(k)), valueOf(bySetting.getUserAny(k))) << k;
            }
        }
    }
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
