// Pictures placed again in an .xlsx book repeat the library's record of their first placement
// instead of going through its temporary file each time: random books written both ways are the
// same file part for part (python's zipfile) and read the same by openpyxl.
#include "xl/Book.h"
#include "xl/Io.h"

#include "XlTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using xltest::BookPtr;

// A book of one to four sheets with cells and 0 to 60 placements of three pictures (two PNGs, one
// of them at 144 dpi, and a JPEG), some sheets without any, at random cells with the picture's own
// size or a random one (zero included), random offsets and each of the three positions.
void fillRandomBook(xl::Book& book, std::mt19937& rng) {
    const std::string pictures[] = {xltest::fixture("red40x20.png"), xltest::fixture("blue30x30_144dpi.png"),
                                    xltest::fixture("green16x8.jpg")};
    std::vector<int> ids;
    for (const std::string& bytes : pictures) ids.push_back(book.addPicture2(bytes.data(), unsigned(bytes.size())));
    xl::Format* format = book.addFormat();
    format->setBorder(xl::BORDERSTYLE_THIN);
    const int sheets = 1 + int(rng() % 4);
    for (int n = 0; n < sheets; ++n) {
        xl::Sheet* s = book.addSheet("S" + std::to_string(n));
        s->setCol(0, 3, 10 + double(rng() % 20));
        for (int i = 0; i < 10; ++i) s->writeNum(int(rng() % 30), int(rng() % 6), i, rng() % 2 ? format : nullptr);
        const int placements = rng() % 4 == 0 ? 0 : int(rng() % 61);
        for (int i = 0; i < placements; ++i) {
            const int id = ids[rng() % ids.size()];
            const int size = int(rng() % 5);
            const int w = size == 0 ? -1 : size == 1 ? 0 : 1 + int(rng() % 300);
            const int h = size == 0 ? -1 : size == 1 ? 0 : 1 + int(rng() % 120);
            const auto position = static_cast<xl::Position>(rng() % 3);
            ASSERT_TRUE(s->setPicture2(int(rng() % 200), int(rng() % 12), id, w, h, int(rng() % 30), int(rng() % 20),
                                       position));
        }
    }
}

TEST(XlXlsxPictures, RepeatedRecordsWriteTheSameFileAsTheLibraryPath) {
    testsupport::TempDir dir;
    std::mt19937 rng(6301);
    std::vector<std::string> pairs;
    std::size_t busiest = 0;
    int most = -1;
    for (int round = 0; round < 24; ++round) {
        BookPtr book(xl::xlCreateXMLBookW());
        fillRandomBook(*book, rng);
        const std::string repeated = (dir.path() / ("repeated" + std::to_string(round) + ".xlsx")).string();
        const std::string oneByOne = (dir.path() / ("onebyone" + std::to_string(round) + ".xlsx")).string();
        ASSERT_TRUE(xl::detail::writeXlsx(*book, repeated, xl::detail::XlsxPictures::RepeatFirstPlacement))
            << book->errorMessage();
        ASSERT_TRUE(xl::detail::writeXlsx(*book, oneByOne, xl::detail::XlsxPictures::OneByOne)) << book->errorMessage();
        int placements = 0;
        for (int n = 0; n < book->sheetCount(); ++n) placements += book->getSheet(n)->pictureSize();
        if (placements > most) {
            most = placements;
            busiest = pairs.size();
        }
        pairs.push_back(repeated);
        pairs.push_back(oneByOne);
    }
    std::vector<std::string> args{xltest::script("same_xlsx_parts.py")};
    args.insert(args.end(), pairs.begin(), pairs.end());
    int rc = -1;
    const auto lines = xltest::runPython(args, &rc);
    EXPECT_EQ(rc, 0) << xltest::joined(lines);
    EXPECT_EQ(lines.size(), pairs.size() / 2) << xltest::joined(lines);

    // openpyxl reads the same cells, picture anchors, extents and media from both forms of the
    // round with the most placements.
    ASSERT_GT(most, 40);
    int a = -1, b = -1;
    const auto dumpA = xltest::runPython({xltest::script("dump_xlsx.py"), pairs[busiest]}, &a);
    const auto dumpB = xltest::runPython({xltest::script("dump_xlsx.py"), pairs[busiest + 1]}, &b);
    ASSERT_EQ(a, 0) << xltest::joined(dumpA);
    ASSERT_EQ(b, 0) << xltest::joined(dumpB);
    EXPECT_EQ(dumpA, dumpB);
    std::size_t images = 0;
    for (const auto& l : dumpA) images += l.rfind("image ", 0) == 0;
    EXPECT_EQ(images, std::size_t(most));
}

}  // namespace
