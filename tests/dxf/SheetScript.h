// Random sets of sheets drawn into one document by several threads at once, for the tests that
// compare two forms of drawing: each thread draws its own sheets one after the other, each sheet a
// block filled by a drawing function, some with a view nested in it that takes the first half of
// the sheet's entities.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"

namespace zel::sheetscript {

struct Sheet {
    std::string name;
    uint32_t seed = 0;
    int entities = 0;
    bool nestedView = false;
};

// One to four threads of up to four sheets each, named prefix, round, thread and sheet; a
// sheet's entity count is entityCount(rng).
template <class EntityCount>
std::vector<std::vector<Sheet>> randomSheets(std::mt19937& rng, const std::string& prefix, int round,
                                             const EntityCount& entityCount)
{
    std::vector<std::vector<Sheet>> threads(1 + rng() % 4);
    for (size_t t = 0; t < threads.size(); ++t) {
        const int sheets = int(rng() % 5);
        for (int s = 0; s < sheets; ++s) {
            Sheet sheet;
            sheet.name = prefix + std::to_string(round) + "_" + std::to_string(t) + "_" + std::to_string(s);
            sheet.seed = rng();
            sheet.entities = entityCount(rng);
            sheet.nestedView = (rng() & 1) != 0;
            threads[t].push_back(sheet);
        }
    }
    return threads;
}

// Draws every list of sheets on a thread of its own, each sheet a block (inserted into model space
// when insertSheets is set) whose entities draw(doc, rng) makes with the sheet's seed.
template <class Draw>
void drawSheets(DXF_IO& doc, const std::vector<std::vector<Sheet>>& threads, bool insertSheets, const Draw& draw)
{
    std::vector<std::thread> workers;
    for (const std::vector<Sheet>& sheets : threads)
        workers.emplace_back([&doc, &sheets, insertSheets, &draw] {
            for (const Sheet& sheet : sheets) {
                std::mt19937 rng(sheet.seed);
                auto scope = doc.beginBlock(sheet.name, VORN::Vector3(), "0", insertSheets);
                DXF_IO::BlockScope view;
                if (sheet.nestedView)
                    view = doc.beginBlock(sheet.name + "_view", VORN::Vector3(10, 20, 0), "0", true);
                for (int i = 0; i < sheet.entities; ++i) {
                    draw(doc, rng);
                    if (i == sheet.entities / 2)
                        view.end();  // the rest into the sheet itself
                }
            }
        });
    for (std::thread& t : workers)
        t.join();
}

// The blocks in name order, so that the file does not depend on the threads' timing.
inline void sortBlocksByName(DXF_IO& doc)
{
    doc.data->blocks.sort([](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });
}

// Draws into a new drawing of the document (with redrawn, into one made again after a first
// drawing of the same), then saves it to the file, with twice once more: the bytes of the saves one
// after the other. drawn(doc) looks at the drawing before the first save.
template <class Draw, class Drawn>
std::string drawAndSave(DXF_IO& doc, const std::string& file, bool redrawn, bool twice, const Draw& draw,
                        const Drawn& drawn)
{
    EXPECT_TRUE(doc.newDocument(file, false));
    if (redrawn) {
        draw(doc);
        EXPECT_TRUE(doc.newDocument(file, false));
    }
    draw(doc);
    drawn(doc);
    EXPECT_TRUE(doc.save()) << doc.lastError();
    std::string bytes = testsupport::readFileBytes(file);
    if (twice) {
        EXPECT_TRUE(doc.save()) << doc.lastError();
        bytes += testsupport::readFileBytes(file);
    }
    return bytes;
}

}  // namespace zel::sheetscript
