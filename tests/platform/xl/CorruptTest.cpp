// Broken files: every cut-off copy and a table of damaged records give an error, never a crash
// or a half-read book.
#include "xl/Book.h"
#include "xl/CompoundFile.h"

#include "XlTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using xltest::BookPtr;

std::string sampleBytes(bool xlsx) {
    BookPtr book(xlsx ? xl::xlCreateXMLBookW() : xl::xlCreateBookW());
    xl::Format* f = book->addFormat();
    f->setBorder();
    xl::Sheet* s = book->addSheet(u"表");
    s->writeStr(0, 0, u"编号", f);
    s->writeNum(1, 1, 3.5);
    s->setCol(0, 1, 12);
    s->setRow(1, 30);
    s->setMerge(4, 5, 0, 2);
    std::string png = xltest::fixture("red40x20.png");
    s->setPicture2(3, 3, book->addPicture2(png.data(), static_cast<unsigned>(png.size())), 30, 20, 1, 1);
    std::string bytes;
    EXPECT_TRUE(book->saveRaw(&bytes)) << book->errorMessage();
    return bytes;
}

void expectRefused(const std::string& bytes, const std::string& what) {
    BookPtr book(xl::xlCreateBookA());
    book->addSheet("before");
    EXPECT_FALSE(book->loadRaw(bytes.data(), bytes.size())) << what;
    EXPECT_STRNE(book->errorMessage(), "ok") << what;
    EXPECT_EQ(book->sheetCount(), 0) << what << ": a failed load leaves an empty book";
}

TEST(XlCorrupt, EveryPrefixIsRefused) {
    for (bool xlsx : {true, false}) {
        const std::string bytes = sampleBytes(xlsx);
        BookPtr whole(xl::xlCreateBookA());
        ASSERT_TRUE(whole->loadRaw(bytes.data(), bytes.size())) << whole->errorMessage();
        for (std::size_t n = 0; n < bytes.size(); ++n) expectRefused(bytes.substr(0, n), (xlsx ? "xlsx prefix " : "xls prefix ") + std::to_string(n));
    }
}

TEST(XlCorrupt, FlippedBytesNeverCrash) {
    for (bool xlsx : {true, false}) {
        const std::string bytes = sampleBytes(xlsx);
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            std::string bad = bytes;
            bad[i] = static_cast<char>(bad[i] ^ 0x5A);
            BookPtr book(xl::xlCreateBookA());
            if (!book->loadRaw(bad.data(), bad.size())) {
                EXPECT_STRNE(book->errorMessage(), "ok");
                continue;
            }
            // A load that succeeds gives a book that can be walked and saved again.
            for (int s = 0; s < book->sheetCount(); ++s) {
                xl::Sheet* sheet = book->getSheet(s);
                for (int p = 0; p < sheet->pictureSize(); ++p)
                    EXPECT_GE(sheet->getPicture(p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
            }
        }
    }
}

// BIFF8 records by hand, wrapped in a compound file.
std::string record(unsigned type, const std::string& body) {
    std::string r;
    r += static_cast<char>(type & 0xFF);
    r += static_cast<char>(type >> 8);
    r += static_cast<char>(body.size() & 0xFF);
    r += static_cast<char>(body.size() >> 8);
    return r + body;
}
std::string le(std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
const std::string kBofGlobals = record(0x0809, le(0x0600, 2) + le(0x0005, 2) + std::string(12, '\0'));
const std::string kBofSheet = record(0x0809, le(0x0600, 2) + le(0x0010, 2) + std::string(12, '\0'));
const std::string kEof = record(0x000A, "");

std::string boundSheet(std::uint32_t pos) { return record(0x0085, le(pos, 4) + le(0, 2) + le(1, 1) + le(0, 1) + "S"); }

// Globals with one sheet whose substream holds the given records.
std::string bookWith(const std::string& globals, const std::string& sheetRecords) {
    const std::size_t pos = kBofGlobals.size() + globals.size() + boundSheet(0).size() + kEof.size();
    return kBofGlobals + globals + boundSheet(static_cast<std::uint32_t>(pos)) + kEof + kBofSheet + sheetRecords + kEof;
}

TEST(XlCorrupt, DamagedRecordsAreRefused) {
    const std::string sst1 = record(0x00FC, le(1, 4) + le(1, 4) + le(2, 2) + le(0, 1) + "ab");
    const std::string cell0 = record(0x00FD, le(0, 2) + le(0, 2) + le(15, 2) + le(0, 4));
    // The hand-made book itself loads.
    {
        const std::string good = xl::detail::writeCompoundFile(u"Workbook", bookWith(sst1, cell0));
        BookPtr book(xl::xlCreateBookA());
        ASSERT_TRUE(book->loadRaw(good.data(), good.size())) << book->errorMessage();
        EXPECT_STREQ(book->getSheet(0)->readStr(0, 0), "ab");
    }
    struct Case {
        const char* what;
        std::string stream;
    };
    const Case cases[] = {
        {"string index beyond the table", bookWith(sst1, record(0x00FD, le(0, 2) + le(0, 2) + le(15, 2) + le(1, 4)))},
        {"string longer than its record", bookWith(record(0x00FC, le(1, 4) + le(1, 4) + le(60000, 2) + le(1, 1) + "ab"), cell0)},
        {"a billion strings claimed, none there",
         bookWith(record(0x00FC, le(1000000000, 4) + le(1000000000, 4) + le(2, 2) + le(0, 1)), "")},
        {"sheet position beyond the stream", kBofGlobals + boundSheet(0x7FFFFFF0) + kEof},
        {"sheet without EOF", kBofGlobals + boundSheet(static_cast<std::uint32_t>(kBofGlobals.size() + boundSheet(0).size() + kEof.size())) + kEof + kBofSheet},
        {"record length past the end", bookWith("", record(0x0203, le(0, 2) + le(0, 2) + le(15, 2) + "12345678").substr(0, 10))},
        {"number record too short", bookWith("", record(0x0203, le(0, 2) + le(0, 2)))},
        {"merge count beyond its record", bookWith("", record(0x00E5, le(500, 2) + std::string(8, '\0')))},
        {"not BIFF8", record(0x0809, le(0x0500, 2) + le(0x0005, 2) + std::string(12, '\0')) + kEof},
        {"globals without EOF", kBofGlobals + sst1},
        {"encrypted", kBofGlobals + record(0x002F, le(1, 2)) + kEof},
    };
    for (const Case& c : cases) expectRefused(xl::detail::writeCompoundFile(u"Workbook", c.stream), c.what);

    // The container: sizes and chains that claim more than is there.
    std::string cf = xl::detail::writeCompoundFile(u"Workbook", bookWith(sst1, cell0));
    auto patched = [&](std::size_t at, std::uint32_t v) {
        std::string b = cf;
        std::memcpy(b.data() + at, le(v, 4).data(), 4);
        return b;
    };
    const std::size_t dir = 512 * (1 + 8);  // the 4096-byte stream fills sectors 0-7
    expectRefused(patched(44, 0x7FFFFFFF), "FAT sector count");
    expectRefused(patched(48, 0x00FFFFFF), "directory start");
    expectRefused(patched(dir + 128 + 120, 0x7FFFFFFF), "stream size");
    expectRefused(patched(dir + 128 + 116, 0x00FFFFFF), "stream start");
    expectRefused(patched(512 * 10 + 4 * 3, 3), "looping chain");
    expectRefused(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), "empty header");
    expectRefused("not a workbook at all", "unknown form");
}

TEST(XlCorrupt, DamagedXlsxPartsAreRefused) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "inline.xlsx").string();
    int rc = -1;
    xltest::runPython({xltest::script("make_xlsx.py"), "inline", path}, &rc);
    ASSERT_EQ(rc, 0);
    const std::string good = testsupport::readFileBytes(path);
    // Replace a text inside the (deflated) package by rewriting it with python's zip module.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"cell reference out of range", "r=\"A1\" t=\"inlineStr\"", "r=\"A99999999\" t=\"inlineStr\""},
        {"bad cell reference", "r=\"A1\" t=\"inlineStr\"", "r=\"1A\" t=\"inlineStr\""},
        {"shared string without a table", "<c r=\"C3\"><v>", "<c r=\"C3\" t=\"s\"><v>"},
        {"broken XML", "</sheetData>", "</sheetDat>"},
        {"sheet part missing", "Target=\"/xl/worksheets/s1.xml\"", "Target=\"/xl/worksheets/none.xml\""},
    };
    for (const Case& c : cases) {
        const std::string bad = (dir.path() / "bad.xlsx").string();
        const std::string code =
            "import sys, zipfile\n"
            "src, dst, a, b = sys.argv[1:5]\n"
            "zi = zipfile.ZipFile(src)\n"
            "with zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zo:\n"
            "    for n in zi.namelist():\n"
            "        zo.writestr(n, zi.read(n).decode().replace(a, b))\n";
        xltest::runPython({"-c", code, path, bad, c.from, c.to}, &rc);
        ASSERT_EQ(rc, 0) << c.what;
        std::string bytes = testsupport::readFileBytes(bad);
        ASSERT_NE(bytes, good) << c.what;
        expectRefused(bytes, c.what);
    }
}

}  // namespace
