// An MTEXT whose text is clean (valid UTF-8 without line breaks or NUL bytes) and fits one group
// writes its text as it is: random drawings of MTEXTs of clean texts, texts of line breaks ("\r",
// "\n", "\r\n"), NUL bytes, broken UTF-8 and Chinese, of lengths about the 250 bytes of one group,
// written as text (UTF-8 and a code page) and binary, in one piece and with blocks formatted
// apart, give the bytes of making every MTEXT's body. A text is clean exactly when sanitizing
// gives it back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WriterDocument.h"
#include "dxfrw/DxfGroupWriters.h"
#include "dxfrw/dxfRW.h"

namespace mtextbody {

const std::vector<std::string>& pieces() {
    static const std::vector<std::string> all = {
        "KB-12", "\\P", "2C8@200", " ", "梁", "预制板", "\n", "\r", "\r\n", std::string(1, '\0'), "\xC3\xA9",
        "\xF0\x9F\x98\x80", "\xC3", "\x80", "\xFF", "\xED\xA0\x80", "{\\fSimSun;A}", "~"};
    return all;
}

// A text of about `length` bytes: clean ones mostly of the first pieces, the others of any.
std::string text(std::mt19937& rng, size_t length) {
    const bool clean = rng() % 3 != 0;
    std::string out;
    while (out.size() < length) {
        const auto& all = pieces();
        const std::string& piece = clean ? all[rng() % 6] : all[rng() % all.size()];
        out += piece;
    }
    // Cut at the length, a multi-byte character split now and then.
    if (rng() % 2 == 0)
        out.resize(length);
    return out;
}

size_t length(std::mt19937& rng) {
    static const size_t kAbout[] = {0, 1, 7, 8, 9, 15, 16, 40, 248, 249, 250, 251, 252, 500, 501};
    return rng() % 3 == 0 ? kAbout[rng() % std::size(kAbout)] : rng() % 60;
}

std::string write(unsigned seed, bool direct, bool binary, DRW::Version version, int workers) {
    std::mt19937 rng(seed);
    dxfwritetest::WriterDocument doc;
    doc.header.addStr("$ACADVER", version >= DRW::AC1021 ? "AC1021" : "AC1015", 1);
    doc.header.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    DRW_Layer zero;
    zero.name = "0";
    doc.layers.push_back(zero);
    const auto fill = [&](int n, bool inBlock) {
        for (int i = 0; i < n; ++i) {
            if (rng() % 4 == 0) {
                auto l = std::make_unique<DRW_Line>();
                l->basePoint = DRW_Coord(double(rng() % 4000), double(rng() % 4000), 0);
                doc.add(std::move(l), inBlock);
                continue;
            }
            auto t = std::make_unique<DRW_MText>();
            t->text = text(rng, length(rng));
            t->basePoint = DRW_Coord(double(rng() % 4000) * 0.5, double(rng() % 4000), 0);
            t->height = 60;
            t->widthscale = 500;
            t->layer = rng() % 2 ? "0" : "PC-标注文字";
            doc.add(std::move(t), inBlock);
        }
    };
    for (int b = 0; b < 6; ++b) {
        doc.addBlock("S" + std::to_string(b), DRW_Coord(b * 100.0, 0, 0));
        fill(40 + int(rng() % 200), true);
    }
    fill(300, false);
    testsupport::TempDir dir;
    const auto path = dir.path() / "d.dxf";
    dxfRW w(path.string().c_str());
    w.setMTextPlainBodyDirect(direct);
    w.setBlockWorkers(workers);
    doc.writer = &w;
    EXPECT_TRUE(w.write(&doc, version, binary)) << w.lastError();
    doc.writer = nullptr;
    return testsupport::readFileBytes(path);
}

}  // namespace mtextbody

TEST(DxfMTextBody, CleanTextsWrittenAsTheyAreGiveTheBytesOfEveryBodyMade) {
    struct Case {
        bool binary;
        DRW::Version version;
        int workers;
    };
    const Case cases[] = {{false, DRW::AC1021, 1}, {false, DRW::AC1015, 1}, {true, DRW::AC1021, 1},
                          {false, DRW::AC1021, 4}, {true, DRW::AC1015, 1}};
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const Case& c = cases[seed % 5];
        SCOPED_TRACE("seed " + std::to_string(seed) + (c.binary ? " binary" : " text") + " workers " +
                     std::to_string(c.workers));
        const std::string made = mtextbody::write(seed, false, c.binary, c.version, c.workers);
        const std::string direct = mtextbody::write(seed, true, c.binary, c.version, c.workers);
        ASSERT_GT(made.size(), 20000u);
        EXPECT_TRUE(made == direct);
    }
}

TEST(StringEncoder, CleanExactlyWhenSanitizingKeepsTheText) {
    std::mt19937 rng(251);
    int clean = 0, wrong = 0;
    for (int i = 0; i < 40000; ++i) {
        const std::string t = mtextbody::text(rng, rng() % 40);
        const bool expected = dxfrw::DxfStringEncoder::sanitize(t) == t;
        clean += expected;
        if (dxfrw::DxfStringEncoder::isClean(t) != expected && ++wrong <= 5)
            ADD_FAILURE() << "text of " << t.size() << " bytes";
    }
    EXPECT_EQ(wrong, 0);
    // Both kinds were met often.
    EXPECT_GT(clean, 4000);
    EXPECT_LT(clean, 36000);
}
