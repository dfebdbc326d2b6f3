// Workbook speed: a 100,000-row sheet written as .xlsx by the xl library against libxlsxwriter
// called directly (the library adds its in-memory model on top: target at most 1.2x; the durable
// form of the direct call syncs its file as the library's safe save does), written as .xls
// against writing the same texts and numbers as plain bytes, and both read back.
#include "xl/Book.h"
#include "../../../tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;
// An .xls sheet holds at most 65,536 rows: the .xls book spreads the same rows over two sheets.
constexpr int kXlsSheetRows = 65536;

std::string text(int row, int col) {
    // A few hundred distinct texts, as in a bill of materials, plus one unique per row.
    return col == 0 ? "KB-" + std::to_string(row) : "HRB400 C" + std::to_string((row * 7 + col) % 400);
}
double number(int row, int col) { return row * 0.25 + col; }

std::string tempPath(const char* ext) {
    return (testsupport::programTempDir() / (std::string("xlbench") + ext)).string();
}

void fill(xl::Book& book) {
    xl::Format* f = book.addFormat();
    f->setAlignH(xl::ALIGNH_CENTER);
    f->setAlignV(xl::ALIGNV_CENTER);
    const int perSheet = book.isXlsx() ? kRows : kXlsSheetRows;
    xl::Sheet* s = nullptr;
    for (int r = 0; r < kRows; ++r) {
        if (r % perSheet == 0) {
            s = book.addSheet("Sheet" + std::to_string(r / perSheet + 1));
            s->setCol(0, 4, 12);
        }
        const int row = r % perSheet;
        s->writeStr(row, 0, text(r, 0), f);
        s->writeStr(row, 1, text(r, 1), f);
        s->writeNum(row, 2, number(r, 2), f);
        s->writeNum(row, 3, number(r, 3), f);
        s->writeNum(row, 4, number(r, 4), f);
    }
}

void BM_XlsxThroughXl(benchmark::State& state) {
    const std::string path = tempPath(".xlsx");
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateXMLBookW();
        fill(*book);
        if (!book->save(path)) state.SkipWithError(book->errorMessage());
        book->release();
    }
    std::filesystem::remove(path);
}

// libxlsxwriter called directly; durable, the file is flushed to the disk afterwards, as the
// library's save does (it writes a temporary file, syncs it and renames it over the target).
void writeDirect(benchmark::State& state, bool durable) {
    const std::string path = tempPath("-direct.xlsx");
    for (auto _ : state) {
        lxw_workbook* wb = workbook_new(path.c_str());
        lxw_format* f = workbook_add_format(wb);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        worksheet_set_column(ws, 0, 4, 12, nullptr);
        for (int r = 0; r < kRows; ++r) {
            worksheet_write_string(ws, r, 0, text(r, 0).c_str(), f);
            worksheet_write_string(ws, r, 1, text(r, 1).c_str(), f);
            worksheet_write_number(ws, r, 2, number(r, 2), f);
            worksheet_write_number(ws, r, 3, number(r, 3), f);
            worksheet_write_number(ws, r, 4, number(r, 4), f);
        }
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
        if (durable) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("sync failed");
            if (fd >= 0) ::close(fd);
        }
    }
    std::filesystem::remove(path);
}

void BM_XlsxLibxlsxwriterDirect(benchmark::State& state) { writeDirect(state, false); }
void BM_XlsxLibxlsxwriterDirectDurable(benchmark::State& state) { writeDirect(state, true); }

void BM_XlsThroughXl(benchmark::State& state) {
    const std::string path = tempPath(".xls");
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateBookW();
        fill(*book);
        if (!book->save(path)) state.SkipWithError(book->errorMessage());
        book->release();
    }
    std::filesystem::remove(path);
}

// The baseline: the same texts and numbers written as bytes, with no workbook structure.
void BM_XlsPlainBytes(benchmark::State& state) {
    const std::string path = tempPath(".bin");
    for (auto _ : state) {
        std::string out;
        for (int r = 0; r < kRows; ++r) {
            out += text(r, 0);
            out += text(r, 1);
            for (int c = 2; c < 5; ++c) {
                double v = number(r, c);
                out.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size()) state.SkipWithError("write failed");
        if (f) std::fclose(f);
    }
    std::filesystem::remove(path);
}

void readBack(benchmark::State& state, bool xlsx) {
    const std::string path = tempPath(xlsx ? "-read.xlsx" : "-read.xls");
    {
        xl::Book* book = xlsx ? xl::xlCreateXMLBookW() : xl::xlCreateBookW();
        fill(*book);
        book->save(path);
        book->release();
    }
    for (auto _ : state) {
        xl::Book* book = xl::xlCreateXMLBookA();
        if (!book->load(path) || book->getSheet(0)->lastRow() != (xlsx ? kRows : kXlsSheetRows))
            state.SkipWithError(book->errorMessage());
        book->release();
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_XlsxRead(benchmark::State& state) { readBack(state, true); }
void BM_XlsRead(benchmark::State& state) { readBack(state, false); }

}  // namespace

BENCHMARK(BM_XlsxThroughXl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxLibxlsxwriterDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxLibxlsxwriterDirectDurable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsThroughXl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsPlainBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
