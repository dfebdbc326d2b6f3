// The stored entries of a flight settings record, written by hand for the loader tests.
#pragma once

#include <string>
#include <vector>

#include "HandBytes.h"

namespace zel::test {

// The 83 stored entries of a new record, in order: 'f' float, 'i' int, 'b' bool, 's' text.
struct Entry {
    // Picks the writer in encode; a letter other than 'f', 'i' or 'b' falls through to the text
    // branch.
    char type;
    // Holds numbers and flags alike: encode narrows it to float or int32_t, or tests it against
    // zero. Text entries ignore it.
    double value;
    // First record version that contains the entry; 0 puts it in every non-negative version.
    int since;
};

// The list is shared and const, so a test that needs other values has to change a copy.
inline const std::vector<Entry>& defaultEntries()
{
    static const std::vector<Entry> e = {
        {'f', 0.12, 0}, {'f', 0.01, 0}, {'f', 0.01, 0}, {'f', 0.01, 0}, {'i', 0, 0}, {'f', 0.28, 0},
        {'f', 0.225, 0}, {'f', 0.1, 0}, {'f', 0.025, 0}, {'f', 0.03, 0}, {'f', 0.05, 0}, {'b', 1, 0},
        {'f', 0.07, 0}, {'f', 0.03, 0}, {'f', 0.035, 0}, {'f', 0.12, 0}, {'i', 2, 0}, {'f', 0.03, 0},
        {'f', 0.03, 0}, {'f', 0.009, 0}, {'f', 0.006, 0}, {'f', 0.006, 0}, {'f', 0.05, 0}, {'f', 0.05, 0},
        {'b', 0, 0}, {'f', 0.15, 0}, {'f', 0.06, 0}, {'f', 0.06, 0}, {'f', 0.004, 0}, {'b', 1, 0},
        {'i', 3, 0}, {'f', 0.006, 0}, {'f', 0.15, 0}, {'f', 0.06, 0}, {'f', 0.06, 0}, {'f', 0.004, 0},
        {'i', 3, 0}, {'f', 0.006, 0}, {'f', 0, 0}, {'f', 0.2, 0}, {'f', 0, 0}, {'f', 0.2, 0},
        {'f', 0.2, 0}, {'f', 0.05, 0}, {'f', 0.05, 0}, {'f', 0.004, 0}, {'f', 0.15, 0}, {'f', 0.035, 0},
        {'f', 0.035, 0}, {'f', 0.005, 0}, {'f', 0.2, 0}, {'f', 0.004, 0}, {'i', 2, 0}, {'f', 0.005, 0},
        {'f', 0.28, 0}, {'f', 0, 0}, {'f', 0.007, 0}, {'f', 0.007, 0}, {'i', 1, 0}, {'f', 0.2, 0},
        {'f', 0.15, 0}, {'f', 0.004, 0}, {'f', 0.05, 0}, {'b', 1, 0}, {'i', 0, 0}, {'s', 0, 0},
        {'s', 0, 0}, {'b', 1, 446}, {'b', 1, 446}, {'f', 0.18, 464}, {'f', 0.18, 464}, {'i', 0, 465},
        {'i', 0, 465}, {'i', 0, 465}, {'b', 0, 482}, {'b', 0, 482}, {'b', 1, 500}, {'b', 1, 500},
        {'b', 0, 503}, {'f', 0.025, 504}, {'f', 0.03, 504}, {'f', 0.05, 504}, {'i', 0, 504},
    };
    return e;
}

// Writes the entries in list order, leaving out those newer than the version. With the default
// entries, version 445 gives 67 entries, 464 gives 71 and 504 all 83.
inline HandBytes encode(const std::vector<Entry>& entries, int version, const std::string& text = {})
{
    HandBytes h;
    for (const Entry& e : entries) {
        if (e.since > version) continue;
        switch (e.type) {
        case 'f': h.f(float(e.value)); break;
        case 'i': h.i(int32_t(e.value)); break;
        case 'b': h.b(e.value != 0); break;
        // Every text entry gets the same string, so the two in the default list can't differ
        // within one call.
        default: h.s(text); break;
        }
    }
    return h;
}

}  // namespace zel::test
