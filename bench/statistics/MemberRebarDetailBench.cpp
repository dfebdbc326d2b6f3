// Rebar detail book speed: the bar blocks of a seeded synthetic 30-storey building (per storey
// 179 members of five bar lines: about 27,000 lines, 25,000 of them with one of 5,000 sketches)
// written through the member rows with the book's sketch pictures, against writing the same cells
// directly with each distinct sketch encoded and added once and one anchor per line (target: at
// most 1.2x), and against encoding the sketch anew for every line (target: at least 5x slower).
// The members are the row inputs the rows read (bar records of walls), built in the benchmark.
// The member rows are written as the book writes a floor's walls, their sketches encoded ahead on
// the program's worker pool, one worker per processor the benchmark may run on (taskset); times
// are wall-clock times.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dxf/SketchImageSet.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/WallWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace {

constexpr int kStoreys = 30, kMembersPerStorey = 179, kLinesPerMember = 5, kSketches = 5000;

struct Building {
    zel::SketchImageSet sketches;
    std::vector<zel::WallRowsInput> members;
};

const Building& building()
{
    static const Building b = [] {
        Building out;
        std::mt19937 random(99);
        for (int k = 0; k < kSketches; ++k) {
            auto image = std::make_shared<VORN::Image>();
            image->create(96, 48, VORN::PF_R8G8B8);
            for (uint32_t i = 0; i < 96 * 48 * 3; i += 3)
                image->getData()[i] = uint8_t(random() & 0xFF);
            out.sketches.images[k] = image;
        }
        for (int m = 0; m < kStoreys * kMembersPerStorey; ++m) {
            zel::WallRowsInput member;
            member.qualifiedName = "M" + std::to_string(m);
            for (int l = 0; l < kLinesPerMember; ++l) {
                auto bar = std::make_shared<zel::RebarData>();
                bar->assignRadius(0.004f + 0.001f * float(random() % 8));
                bar->editShape().addPoint(VORN::Vector3(0, 0, 0));
                bar->editShape().addPoint(VORN::Vector3(0.5f + 0.01f * float(random() % 300), 0, 0));
                // About 93 % of the lines carry a sketch.
                bar->editShape().lines.front().sketchId = random() % 100 < 93 ? int32_t(random() % kSketches) : -1;
                zel::RebarGroupRecord record;
                record.bar = bar;
                record.count = 1 + int(random() % 12);
                record.legendCode = std::to_string(l + 1);
                record.scheduleName = "砼墙纵筋";
                member.records.push_back(std::move(record));
            }
            out.members.push_back(std::move(member));
        }
        return out;
    }();
    return b;
}

// One worker per processor of the benchmark's affinity mask.
int allowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

void BM_MemberRows(benchmark::State& state)
{
    const Building& b = building();
    zel::ThreadPool pool(allowedProcessors());
    for (auto _ : state) {
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Format* format = book.addFormat();
        xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
        sheet->setCol(3, 3, 27.71);
        zel::SlabSketchPictures pictures;
        int row = 1;
        zel::writeWallRebarDetailBlocks(b.members, *sheet, row, 1, "1", "P", format, format, book, &b.sketches,
                                        pictures);
        benchmark::DoNotOptimize(row);
        state.counters["pictures"] = double(sheet->placedPictures().size());
        state.counters["media"] = double(book.pictureSize());
    }
    state.counters["workers"] = double(pool.workerCount());
}

// The same cells written directly; pictures by id, each sketch encoded (perRow: once per line).
void directRows(benchmark::State& state, bool perRow)
{
    const Building& b = building();
    for (auto _ : state) {
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Format* format = book.addFormat();
        xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
        sheet->setCol(3, 3, 27.71);
        const int w = sheet->colWidthPx(3);
        std::vector<int> ids(kSketches, -2);
        std::vector<float> heights(kSketches, 0);
        int row = 1;
        for (const auto& member : b.members) {
            const int first = row;
            sheet->setMerge(first, first, 0, 3);
            sheet->writeStr(first, 0, "P|" + member.qualifiedName, format);
            sheet->writeStr(first, 4, "构件数量：1", format);
            sheet->setMerge(first, first, 5, 11);
            sheet->writeStr(first, 13, "P" + member.qualifiedName, format);
            sheet->writeStr(first, 14, member.qualifiedName, format);
            sheet->writeStr(first, 15, "P/1", format);
            sheet->writeStr(first, 16, "墙", format);
            ++row;
            for (int c = 0; c < 12; ++c)
                sheet->writeStr(row, c, "筋号", format);
            ++row;
            float total = 0;
            for (const auto& record : member.records) {
                const zel::RebarData& bar = *record.bar;
                zel::SingleLine line = bar.shape.lines.front();
                const float length = line.getLength();
                const int32_t key = line.sketchId;
                if (key >= 0) {
                    int& id = ids[size_t(key)];
                    if (perRow || id == -2) {
                        float iw = 0, ih = 0;
                        const std::string png = zel::encodeCachedSketchPng(b.sketches, key, iw, ih);
                        id = book.addPicture2(png.data(), unsigned(png.size()));
                        heights[size_t(key)] = float(w) * ih / iw;
                    }
                    const float h = heights[size_t(key)];
                    sheet->setRow(row, std::min(std::max(double(h) - 10.0, sheet->defaultRowHeight()), 409.0));
                    sheet->writeStr(row, 3, " ", format);
                    sheet->setPicture2(row, 3, id, w - 1, int(h - 1.0f), 1, 1, xl::POSITION_ONLY_MOVE);
                }
                const float n = float(record.count);
                const float weight = n * length * 7850.0f * 3.14159265f * bar.radius * bar.radius;
                sheet->writeStr(row, 0, record.scheduleName, format);
                sheet->writeStr(row, 1, "HRB400", format);
                sheet->writeNum(row, 2, double(std::lround(bar.radius * 2000.0f)), format);
                sheet->writeStr(row, 4, std::to_string(zel::metresToMm(length)), format);
                sheet->writeNum(row, 5, record.count, format);
                sheet->writeNum(row, 6, record.count, format);
                sheet->writeStr(row, 7, zel::r3Text(length), format);
                sheet->writeStr(row, 8, zel::r3Text(n * length), format);
                sheet->writeStr(row, 9, zel::r3Text(weight), format);
                sheet->writeStr(row, 10, zel::r3Text(n * length), format);
                sheet->writeStr(row, 11, zel::r3Text(weight), format);
                total += weight;
                ++row;
            }
            sheet->writeStr(first, 5, "本构件钢筋重：" + zel::r3Text(total) + " kg", format);
        }
        benchmark::DoNotOptimize(row);
        state.counters["pictures"] = double(sheet->placedPictures().size());
    }
}

void BM_DirectEachSketchOnce(benchmark::State& state) { directRows(state, false); }
void BM_DirectEncodePerRow(benchmark::State& state) { directRows(state, true); }

}  // namespace

BENCHMARK(BM_MemberRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DirectEachSketchOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DirectEncodePerRow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
