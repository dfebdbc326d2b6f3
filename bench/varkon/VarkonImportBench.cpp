// Component-list import speed: a 30,000-row rebar sheet with 20,000 placed bar pictures, as .xlsx
// and as .xls, read by the second form's rebar reader (load included) against a decode-only pass
// over the same book (load, then every stored cell and picture read once): target at most 1.5x.
// And a book whose one cell lies at XFD1048576 against a one-cell book: the readers visit stored
// cells only, so both take the same time. And a .xls book of 1,000 pictures in its last row whose
// default row height shows as 0 pixels, so that every picture reaches past the last row of the
// sheet, against the same book with 15-point rows: picture anchors are counted over runs of
// default-sized rows, so both take about the same time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "reverse/ParmTabSearchProssor.h"
#include "runtime/AllocatorTuning.h"
#include "varkon/ImportCells.h"
#include "varkon/VarkonImport.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "../../tests/support/TempDir.h"

namespace {

// The program's allocator settings (src/app/main.cpp): freed blocks stay in the heap rather than
// being returned to the kernel and faulted in anew on the next import, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

constexpr int kRows = 30000;
constexpr int kPictures = 20000;
constexpr int kBarsPerComponent = 9;

std::string tempPath(const std::string& name)
{
    return (testsupport::programTempDir() / ("varkonimport" + name)).string();
}

std::string png(uint32_t width, uint32_t seed)
{
    VORN::Image image;
    image.create(width, 12, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < width * 12 * 3; ++i)
        image.getData()[i] = uint8_t(i * seed);
    const std::vector<uint8_t> bytes = image.encode("png");
    return std::string(bytes.begin(), bytes.end());
}

// The rebar layout of the sample workbooks: per component a row with number, floor and code, a
// header row and nine bar rows; two bar rows in three carry a picture, one of 200 sketches. The
// .xlsx book is written by the xl library, the .xls book by Spreadsheet::WriteExcel (the xl .xls
// writer keeps a sheet to 1,023 pictures).
std::string writeRebarBook(bool xls)
{
    const std::string path = tempPath(xls ? "-rebar.xls" : "-rebar.xlsx");
    if (std::filesystem::exists(path))
        return path;
    std::vector<std::string> sketches;
    for (uint32_t i = 0; i < 200; ++i)
        sketches.push_back(png(20 + i % 40, i + 1));
    if (xls) {
        std::string command = "/usr/bin/perl '" KVTA_BENCH_DIR "/varkon_rebar_book.pl' '" + path + "' " +
                              std::to_string(kRows) + " " + std::to_string(kPictures);
        for (size_t i = 0; i < sketches.size(); ++i) {
            const std::string file = tempPath("-sketch" + std::to_string(i) + ".png");
            std::ofstream(file, std::ios::binary) << sketches[i];
            command += " '" + file + "'";
        }
        const int rc = std::system(command.c_str());
        for (size_t i = 0; i < sketches.size(); ++i)
            std::filesystem::remove(tempPath("-sketch" + std::to_string(i) + ".png"));
        return rc == 0 ? path : std::string();
    }
    xl::Book* book = xl::xlCreateXMLBookW();
    xl::Sheet* s = book->addSheet("Sheet1");
    std::vector<int> ids;
    for (const std::string& bytes : sketches)
        ids.push_back(book->addPicture2(bytes.data(), unsigned(bytes.size())));
    const char* top[4] = {"构件编号", "楼栋/楼层", "构件类型", "唯一编码"};
    for (int i = 0; i < 4; ++i)
        s->writeStr(0, 8 + i, top[i]);
    const char* headings[8] = {"筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)", "总重(kg)"};
    int row = 1, placed = 0, component = 0;
    while (row < kRows) {
        s->writeStr(row, 8, "YB" + std::to_string(component));
        s->writeStr(row, 9, "1#/" + std::to_string(component % 30 + 1));
        s->writeStr(row, 10, "叠合板");
        s->writeStr(row, 11, std::to_string(100000 + component));
        ++component;
        for (int c = 0; c < 8; ++c)
            s->writeStr(row + 1, c, headings[c]);
        row += 2;
        for (int b = 0; b < kBarsPerComponent && row < kRows; ++b, ++row) {
            s->writeStr(row, 0, b % 3 == 1 ? "A_80" : "条筋");
            s->writeStr(row, 1, "HRB400");
            s->writeNum(row, 2, 8 + b);
            s->writeNum(row, 4, 3 + b);
            s->writeStr(row, 5, "3.700");
            s->writeStr(row, 6, "11.100");
            s->writeNum(row, 7, 4.5);
            if (b % 3 != 2 && placed < kPictures) {
                s->setPicture2(row, 3, ids[size_t(placed % 200)], 40, 12, 1, 1);
                ++placed;
            }
        }
    }
    const bool saved = book->save(path);
    if (!saved)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), book->errorMessage());
    book->release();
    return saved ? path : std::string();
}

std::string writeOneCellBook(bool far)
{
    const std::string path = tempPath(far ? "-far.xlsx" : "-near.xlsx");
    if (std::filesystem::exists(path))
        return path;
    xl::Book* book = xl::xlCreateXMLBookW();
    xl::Sheet* s = book->addSheet("Sheet1");
    if (far)
        s->writeStr(xl::kMaxRows - 1, xl::kMaxCols - 1, "构件编号");
    else
        s->writeStr(0, 0, "构件编号");
    book->save(path);
    book->release();
    return path;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void importRebars(benchmark::State& state, bool xls)
{
    const std::string bytes = fileBytes(writeRebarBook(xls));
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateXMLBookA();
        if (!book->loadRaw(bytes.data(), bytes.size()) || !book->getSheet(0)) {
            state.SkipWithError(book->errorMessage());
            book->release();
            break;
        }
        const xl::Sheet& sheet = *book->getSheet(0);
        zel::ComponentImportTable table;
        zel::ParmTabSearchProssor processor;
        if (zel::secondFormSheetKind(sheet) != 2 || zel::readRebarSheet(table, processor, *book, sheet, 0) != 1)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(table.entries.size());
        book->release();
    }
}

// The decode-only pass reads every stored cell where the walk over the rows finds it, as the
// import reads its rows: each text copied once (the import keeps a cleaned copy of every text it
// reads), each number read, each picture's anchor and size asked for, and the bytes of each of the
// book's pictures copied once, when a placement first asks for it (the import's bars share one
// copy of a picture's bytes). The first form of this pass looked every cell up
// again by its row and column (a search of the row map per cell), work the import does not do;
// it is kept below for comparison with earlier figures.
// Loads the book every round and hands its first sheet to `decode`, which returns what it read.
template <class Decode>
void decodeRounds(benchmark::State& state, bool xls, Decode decode)
{
    const std::string bytes = fileBytes(writeRebarBook(xls));
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateXMLBookA();
        if (!book->loadRaw(bytes.data(), bytes.size()) || !book->getSheet(0)) {
            state.SkipWithError(book->errorMessage());
            book->release();
            break;
        }
        const xl::Sheet& sheet = *book->getSheet(0);
        size_t sum = 0;
        for (const auto& [row, cells] : sheet.rowsOfCells())
            for (const xl::Cell& cell : cells.cells)
                sum += decode(sheet, row, cell);
        std::vector<std::string> copies(size_t(std::max(0, book->pictureSize())));
        for (int p = 0; p < sheet.pictureSize(); ++p) {
            int top, left, bottom, right, w, h, x, y;
            const int id = sheet.getPicture(p, &top, &left, &bottom, &right, &w, &h, &x, &y);
            std::string& png = copies[size_t(id)];
            if (png.empty())
                png = book->picture(id)->bytes;
            benchmark::DoNotOptimize(png.data());
            sum += png.size() + size_t(w + h);
        }
        benchmark::DoNotOptimize(sum);
        book->release();
    }
}

void decodeOnly(benchmark::State& state, bool xls)
{
    decodeRounds(state, xls, [](const xl::Sheet&, int, const xl::Cell& cell) {
        if (cell.type != xl::CELLTYPE_STRING)
            return size_t(cell.num);
        std::string text(cell.str);
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}

void decodeOnlyThroughCellLookups(benchmark::State& state, bool xls)
{
    decodeRounds(state, xls, [](const xl::Sheet& sheet, int row, const xl::Cell& cell) {
        return cell.type == xl::CELLTYPE_STRING ? std::string(sheet.readStr(row, cell.col)).size()
                                                : size_t(sheet.readNum(row, cell.col));
    });
}

void BM_ImportRebarBookXlsx(benchmark::State& state) { importRebars(state, false); }
void BM_DecodeOnlyRebarBookXlsx(benchmark::State& state) { decodeOnly(state, false); }
void BM_ImportRebarBookXls(benchmark::State& state) { importRebars(state, true); }
void BM_DecodeOnlyRebarBookXls(benchmark::State& state) { decodeOnly(state, true); }
void BM_DecodeByCellLookupsRebarBookXlsx(benchmark::State& state) { decodeOnlyThroughCellLookups(state, false); }
void BM_DecodeByCellLookupsRebarBookXls(benchmark::State& state) { decodeOnlyThroughCellLookups(state, true); }

// Every import the Varkon reader runs over one sheet, both forms.
void importEverySheetKind(xl::Book& book, const xl::Sheet& sheet)
{
    zel::ParmTabSearchProssor processor;
    zel::ComponentImportTable table;
    benchmark::DoNotOptimize(zel::firstFormSheetKind(sheet) + zel::secondFormSheetKind(sheet));
    processor.importComponentSheet(book, sheet, 0);
    processor.importRebarSheet(book, sheet, 0);
    processor.importEmbeddedPartSheet(book, sheet, 0);
    zel::readBaseInfoSheet(sheet, table);
    zel::readEmbeddedPartSheet(sheet, table);
    zel::readRebarSheet(table, processor, book, sheet, 0);
    zel::readCombinedSheet(sheet, book, processor, 0);
}

void readOneCellBook(benchmark::State& state, bool far)
{
    const std::string bytes = fileBytes(writeOneCellBook(far));
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateXMLBookA();
        book->loadRaw(bytes.data(), bytes.size());
        const xl::Sheet& sheet = *book->getSheet(0);
        importEverySheetKind(*book, sheet);
        book->release();
    }
}

// 1,000 small pictures in the last .xls row; with zeroHeight the book's DEFAULTROWHEIGHT record
// says 1/20 point, which shows as 0 pixels.
std::string picturesInLastRowBook(bool zeroHeight)
{
    const std::string path = tempPath("-last-row.xls");
    xl::Book* book = xl::xlCreateBookA();
    xl::Sheet* s = book->addSheet("Sheet1");
    s->writeStr(0, 0, "构件编号");
    const std::string sketch = png(8, 3);
    const int id = book->addPicture2(sketch.data(), unsigned(sketch.size()));
    for (int i = 0; i < 1000; ++i)
        s->setPicture2(65535, i % 200, id, 8, 12, 0, 0);
    const bool saved = book->save(path);
    book->release();
    std::string bytes = saved ? fileBytes(path) : std::string();
    std::filesystem::remove(path);
    if (!zeroHeight || bytes.empty())
        return bytes;
    // The record: id 0x0225, length 4, flags 0, height 300 twips.
    const std::string record("\x25\x02\x04\x00\x00\x00\x2C\x01", 8);
    const size_t at = bytes.find(record);
    if (at == std::string::npos || bytes.find(record, at + 1) != std::string::npos)
        return {};
    bytes[at + 6] = 1;
    bytes[at + 7] = 0;
    return bytes;
}

void importPicturesInLastRow(benchmark::State& state, bool zeroHeight)
{
    const std::string bytes = picturesInLastRowBook(zeroHeight);
    if (bytes.empty()) {
        state.SkipWithError("book not written");
        return;
    }
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateXMLBookA();
        if (!book->loadRaw(bytes.data(), bytes.size()) || !book->getSheet(0) ||
            book->getSheet(0)->pictureSize() != 1000) {
            state.SkipWithError("book not read");
            book->release();
            break;
        }
        const xl::Sheet& sheet = *book->getSheet(0);
        importEverySheetKind(*book, sheet);
        int bottom = 0;
        for (int p = 0; p < sheet.pictureSize(); ++p)
            sheet.getPicture(p, nullptr, nullptr, &bottom, nullptr, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(bottom);
        book->release();
    }
}

void BM_PicturesInLastRow15PointRows(benchmark::State& state) { importPicturesInLastRow(state, false); }
void BM_PicturesInLastRowZeroPixelRows(benchmark::State& state) { importPicturesInLastRow(state, true); }

void BM_OneCellAtA1(benchmark::State& state) { readOneCellBook(state, false); }
void BM_OneCellAtXFD1048576(benchmark::State& state) { readOneCellBook(state, true); }

}  // namespace

BENCHMARK(BM_ImportRebarBookXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyRebarBookXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRebarBookXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyRebarBookXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeByCellLookupsRebarBookXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeByCellLookupsRebarBookXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCellAtA1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCellAtXFD1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicturesInLastRow15PointRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesInLastRowZeroPixelRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* name : {"-rebar.xls", "-rebar.xlsx", "-far.xlsx", "-near.xlsx"})
        std::filesystem::remove(tempPath(name));
    return 0;
}
