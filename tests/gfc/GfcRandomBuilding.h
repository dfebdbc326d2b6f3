// Random GFC building files of realistic shape for the model's tests.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace {

// A random building file: floors that share members, property sets and reference chains with
// each other and with the building, openings, and now and then a chain deeper than a walk goes.
std::string randomBuildingFile(std::mt19937& rng)
{
    // Gives 0 to n-1, so n must be above zero. Taking the raw generator modulo n, with no library
    // distribution, lets one seed give the same file with every standard library.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto ref = [](int n) { return "#" + std::to_string(n); };
    std::string text = "HEADER;FILE_SCHEMA(('GFC3X2'));ENDSEC;DATA;\n#1=GFCBUILDING('b','B');\n";
    int next = 2;
    // Returns the id just written and then advances, so a body can name only records already in
    // the text.
    const auto add = [&](const std::string& body) {
        text += ref(next) + "=" + body + ";\n";
        return next++;
    };
    static const char* const codes[] = {"14-07.20.00", "14-07.40.00", "14-07.35.00", "14-07.45.00", "14-06.81.04",
                                        "14-06.81.02", "14-11.10.10", "14-99.00.00"};
    const int floorCount = 1 + pick(4);
    std::vector<int> floors, elements, sets;
    for (int f = 0; f < floorCount; ++f)
        floors.push_back(add("GFCFLOOR('f" + std::to_string(f) + "','F',3000.," + std::to_string(pick(3)) + ",0.,1,'')"));
    const int elementCount = 2 + pick(30);
    for (int e = 0; e < elementCount; ++e)
        elements.push_back(add("GFCELEMENT('e" + std::to_string(e) + "','E','" + codes[pick(8)] + "',(),())"));
    // The bound is drawn again on each pass, but it is at least 1, so one to five sets exist and
    // the later pick from sets never divides by zero.
    for (int s = 0; s < 1 + pick(5); ++s) {
        const int entry = add("GFCINTEGERPROPERTY('Thickness','Thickness',''," + std::to_string(pick(300)) + ")");
        sets.push_back(add("GFCPROPERTYSET('Props',(" + ref(entry) + "))"));
    }
    // Reference chains, some beyond the walk's depth limit.
    std::vector<int> chains;
    // This bound is redrawn too and can be 0 at once, giving none to two chains.
    for (int c = 0; c < pick(3); ++c) {
        const int length = pick(4) == 0 ? 1990 + pick(30) : 1 + pick(20);
        // Built from the tail: length 3 starting at #9 writes #9 with $, #10 naming #9 and #11
        // naming #10, and keeps #11, the head.
        int last = add("GFCCHAIN($)");
        for (int k = 1; k < length; ++k)
            last = add("GFCCHAIN(" + ref(last) + ")");
        chains.push_back(last);
    }
    std::vector<int> all = elements;
    all.insert(all.end(), floors.begin(), floors.end());
    all.insert(all.end(), chains.begin(), chains.end());
    // Draws with replacement from elements, floors and chain heads, so a list may repeat a member.
    const auto members = [&](int count) {
        std::string list;
        for (int k = 0; k < count; ++k)
            list += (k ? "," : "") + ref(all[size_t(pick(int(all.size())))]);
        return list;
    };
    std::string buildingList;
    for (size_t f = 0; f < floors.size(); ++f)
        buildingList += (f ? "," : "") + ref(floors[f]);
    if (pick(3) == 0)
        buildingList += "," + members(1 + pick(3));
    add("GFCRELAGGREGATES(''," + ref(1) + ",(" + buildingList + "))");
    // Floors are in the pool as well, so a floor may list itself or another floor that lists it
    // back.
    for (int floor : floors)
        add("GFCRELAGGREGATES(''," + ref(floor) + ",(" + members(1 + pick(12)) + "))");
    for (int e : elements) {
        if (pick(2) == 0)
            add("GFCRELDEFINESBYPROPERTIES('rel'," + ref(sets[size_t(pick(int(sets.size())))]) + ",(" + ref(e) + "))");
        // The first element is drawn from all elements, so it can equal e.
        if (pick(6) == 0)
            add("GFCRELVOIDSELEMENT(''," + ref(elements[size_t(pick(int(elements.size())))]) + ",(" + ref(e) + "))");
    }
    text += "ENDSEC;\n";
    return text;
}

}  // namespace
