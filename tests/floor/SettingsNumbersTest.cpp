/*
 * Checks how assignSettingsNumbers gives numbers to settings records that have none, using a small
 * record type and an equality function of its own. The function receives pointers, writes the
 * numbers into the records and returns the list positions that came in without one. Equal values
 * share a number, and new values take the lowest free number from 1 upwards.
 */
#include <gtest/gtest.h>

#include "floor/SettingsNumbers.h"

using namespace zel;

namespace {

struct Settings {
    int32_t settingsNumber = -1;
    float thickness = 0.06f;
};

// Compares the values alone. If the number took part, an unnumbered record could not match a
// numbered one with the same thickness.
bool same(const Settings& a, const Settings& b) { return a.thickness == b.thickness; }

}  // namespace

TEST(SettingsNumbersTest, NumbersFollowEqualValues)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, float>> records;  // number on entry, value
        std::vector<int32_t> numbers;                     // numbers afterwards
        std::vector<size_t> unnumbered;
    };
    const Case cases[] = {
        {"two equal unnumbered records fill the gap between 1 and 3",
         {{1, 0.1f}, {3, 0.3f}, {-1, 0.2f}, {-1, 0.2f}}, {1, 3, 2, 2}, {2, 3}},
        {"an unnumbered record equal to a numbered one takes its number",
         {{4, 0.1f}, {-1, 0.1f}}, {4, 4}, {1}},
        {"the lowest equal number wins", {{5, 0.1f}, {2, 0.1f}, {-1, 0.1f}}, {5, 2, 2}, {2}},
        {"numbered records equal to each other keep their numbers", {{1, 0.1f}, {2, 0.1f}}, {1, 2}, {}},
        {"different unnumbered records get 1, 2, 3", {{-1, 0.1f}, {-1, 0.2f}, {-1, 0.3f}}, {1, 2, 3}, {0, 1, 2}},
        {"nothing to number", {}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Settings> store;
        for (const auto& [n, v] : c.records)
            store.push_back({n, v});
        // Pointers are collected in a second pass, once store has its final size; a push_back that
        // reallocates would leave earlier pointers dangling.
        std::vector<Settings*> records;
        for (auto& s : store)
            records.push_back(&s);
        const std::vector<size_t> unnumbered = assignSettingsNumbers(records, same);
        std::vector<int32_t> numbers;
        for (const auto& s : store)
            numbers.push_back(s.settingsNumber);
        EXPECT_EQ(numbers, c.numbers) << c.what;
        EXPECT_EQ(unnumbered, c.unnumbered) << c.what;
    }
}

TEST(SettingsNumbersTest, SharedRecordIsNumberedOnce)
{
    // A floor's own settings serve two regions; a third region has equal values of its own.
    Settings floorSettings{-1, 0.2f}, own{-1, 0.2f}, taken{1, 0.5f};
    std::vector<Settings*> records = {&taken, &floorSettings, &floorSettings, &own};
    const std::vector<size_t> unnumbered = assignSettingsNumbers(records, same);
    EXPECT_EQ(floorSettings.settingsNumber, 2);
    EXPECT_EQ(own.settingsNumber, 2);
    EXPECT_EQ(taken.settingsNumber, 1);
    // The result lists positions, not distinct records: the shared record appears at 1 and 2,
    // although its number was already set when position 2 came up.
    EXPECT_EQ(unnumbered, (std::vector<size_t>{1, 2, 3}));
}
