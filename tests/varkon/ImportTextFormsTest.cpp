// The import's text and number helpers against their earlier forms, over random texts: cleaning
// with a loop for the blanks against a search for them, the words of a word set against a search
// per word, the leading number by a whole number and a power of ten against from_chars alone, and
// picture anchors searched for from a place against a search of all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <span>
#include <charconv>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "varkon/ImportCells.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {
namespace {

// Checks the import's helpers against plain reference forms on the same random input and stops a
// test at the first difference. The seeds are fixed, so a failing round comes back on the next
// run. The functions up front are the references for cleaning, splitting and reading numbers, and
// a generator of texts that mix whole words with broken characters. Picture anchors and kept
// column texts have their reference inside the test, as a walk over all placements or over a
// history.
std::string cleanTextBySearch(std::string_view text, bool keepLineFeeds)
{
    if (text.find_first_of(keepLineFeeds ? std::string_view(" \t") : std::string_view(" \t\n")) ==
        std::string_view::npos)
        return std::string(text);
    std::string out;
    // A carriage return is not a blank here and stays. "a \t\nb" becomes "ab", or "a\nb" when line
    // feeds are kept.
    for (char c : text)
        if (c != ' ' && c != '\t' && (c != '\n' || keepLineFeeds))
            out.push_back(c);
    return out;
}

// Returns the text itself when there is nothing to remove, and leaves the buffer alone; otherwise
// the view points into the buffer and lasts until its next use. The text must not lie in the
// buffer, which is cleared before the copy.
std::string_view cleanedViewBySearch(std::string_view text, std::string& buffer)
{
    if (text.find_first_of(" \t\n") == std::string_view::npos)
        return text;
    buffer.clear();
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            buffer.push_back(c);
    return buffer;
}

// Reads an optional sign and the longest run of digits with at most one point, and ignores what
// follows: "1.2.3" gives 1.2, "1e3" gives 1 and "12-3" gives 12. Without a digit, as in "-." or
// "+-1", there is no number.
std::optional<double> leadingNumberByFromChars(std::string_view text)
{
    size_t start = 0;
    bool negative = false;
    // from_chars does not accept a leading plus, so the sign is taken off by hand.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        start = 1;
    }
    size_t i = start;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return std::nullopt;
    double value = 0;
    const auto body = text.substr(start, i - start);
    const auto r = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return std::nullopt;
    // Negating afterwards keeps the sign of zero: "-0" gives -0.0, which sameNumber tells from
    // 0.0.
    return negative ? -value : value;
}

// Tries each separator at each byte and moves on by the length of the one found, as two of them
// are three bytes long. Bytes that only begin a separator stay in the piece.
std::vector<std::string> splitNumberCellByBytes(const std::string& text)
{
    static const std::string_view separators[] = {",", "\xE3\x80\x81", "\xEF\xBC\x8C", "\n"};
    std::vector<std::string> pieces;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        size_t sepLength = 0;
        for (std::string_view s : separators)
            if (text.compare(i, s.size(), s) == 0) {
                sepLength = s.size();
                break;
            }
        if (sepLength > 0) {
            pieces.push_back(current);
            current.clear();
            i += sepLength;
            continue;
        }
        current.push_back(text[i]);
        ++i;
        // The last piece is added only when the text ends in something other than a separator. So
        // "a,b" gives two pieces, "a," only "a", ",a" an empty piece and "a", and an empty text
        // none.
        if (i == text.size())
            pieces.push_back(current);
    }
    return pieces;
}

// Bit for bit, so that -0.0 and 0.0 differ.
bool sameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two missing numbers are equal; the values are read only when both are there.
    return !a || std::bit_cast<uint64_t>(*a) == std::bit_cast<uint64_t>(*b);
}

// Random bytes from pieces that make and break the words looked for: Chinese words and parts of
// them, blanks, NULs, ASCII letters and bytes above 0x7F that start no character.
std::string randomText(std::mt19937& rng)
{
    // The NUL is made with a count, because a string built from the literal alone would be empty.
    static const std::vector<std::string> pieces = {
        "筋", "号", "筋号", "名称", "腹", "下弦", "上弦", "级别", "强", "度", "必填", "选填", "唯一编码", "楼层",
        "\xE7", "\xAD", "\x8B", "\xE5\xBF", "\xBF\x85", " ", "\t", "\n", "\r", std::string(1, '\0'), "A", "b",
        "|", "UUID", "1", ".", "x", "\xFF", "构件编号", "直径", "半径", "尺寸-长", "方量"};
    std::string text;
    // Zero to six pieces, so the empty text comes up as well.
    for (int n = int(rng() % 7); n > 0; --n)
        text += pieces[rng() % pieces.size()];
    return text;
}

TEST(ImportTextForms, CleaningLoopsMatchTheSearches)
{
    std::mt19937 rng(7101);
    // Two buffers, because both results may be views and one buffer would be overwritten by the
    // second call. They are kept over the rounds, so text left from an earlier round would show.
    std::string buffer, oldBuffer;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(rng);
        for (bool keep : {false, true})
            ASSERT_EQ(cleanText(text, keep), cleanTextBySearch(text, keep)) << round;
        ASSERT_EQ(cleanedView(text, buffer), cleanedViewBySearch(text, oldBuffer)) << round;
    }
    EXPECT_EQ(cleanedView("", buffer), "");
    EXPECT_EQ(cleanedView(" \t\n", buffer), "");
}

TEST(ImportTextForms, NumberCellPiecesMatchTheByteWalk)
{
    std::mt19937 rng(7105);
    // Several pieces are a separator cut short or one with another last byte. Put side by side,
    // they test that a separator counts only when it is complete.
    const std::vector<std::string> pieces = {"YB1", ",", "、", "，", "\n", "\xE3", "\xE3\x80", "\xEF\xBC", "\xEF",
                                             "构件", " ", "", "a", std::string(1, '\0'), "\xE3\x80\x82"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = int(rng() % 6); n > 0; --n)
            text += pieces[rng() % pieces.size()];
        ASSERT_EQ(splitNumberCell(text), splitNumberCellByBytes(text)) << "[" << text << "]";
    }
}

TEST(ImportTextForms, WordSetFindsWhatSearchesPerWordFind)
{
    std::mt19937 rng(7102);
    // A view made from the literal "\0" ends before the NUL, so this pool holds the empty word
    // twice. Some words contain others, so one place in a text can match several.
    const std::vector<std::string_view> pool = {"必填", "选填", "构件编号", "构件名称", "唯一编码", "楼层", "筋号",
                                                "名称", "腹", "下弦", "上弦", "级别", "强度", "直径", "半径", "方量",
                                                "体积", "尺寸-长", "钢筋", "图形", "埋件", "预埋", "|", "A", "b",
                                                "UUID", "", "\xE7", "\xAD\x8B", "筋号筋号", "\0", " ", "号"};
    int hits = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string_view> words;
        // Draws 0 to 39 words with repeats; a repeated word must set the bit of each of its
        // places.
        for (size_t n = rng() % 40; words.size() < n;)
            words.push_back(pool[rng() % pool.size()]);
        const WordSet set{std::span<const std::string_view>(words)};
        for (int t = 0; t < 20; ++t) {
            const std::string text = randomText(rng);
            uint32_t expected = 0;
            // Bit i stands for word i, and the mask has 32 bits, so words from index 32 on are not
            // reported. For the words "腹" and "筋号" the text "筋号1" gives 2.
            for (size_t i = 0; i < words.size() && i < 32; ++i)
                if (has(text, words[i]))
                    expected |= 1u << i;
            ASSERT_EQ(set.in(text), expected) << "round " << round << " text [" << text << "]";
            hits += expected != 0 ? 1 : 0;
        }
    }
    // Guards against a run in which nearly all masks are 0 and the comparison proves little.
    EXPECT_GT(hits, 1000);
    const WordSet none{std::span<const std::string_view>()};
    EXPECT_EQ(none.in("筋号"), 0u);
    const WordSet one({"筋号"});
    EXPECT_EQ(one.in(""), 0u);
    // Half of the word is no match.
    EXPECT_EQ(one.in("筋"), 0u);
    EXPECT_EQ(one.in("x筋号"), 1u);
}

TEST(ImportTextForms, LeadingNumberMatchesFromChars)
{
    std::mt19937_64 rng(7103);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(char('0' + rng() % 10));
        return s;
    };
    // The fixed texts sit where a whole number and a power of ten could go wrong. Above
    // 9007199254740992, which is 2^53, not every whole number is a double: 9007199254740993 has to
    // round to 9007199254740992. 18446744073709551615 is the largest value of 64 bits, and the
    // next text is one more.
    std::vector<std::string> texts = {"", "+", "-", ".", "..", "0", "-0", "+0.0", "-.0", "0.", ".5", "5.",
                                      "9007199254740992", "9007199254740993", "9007199254740991.5",
                                      "18446744073709551615", "18446744073709551616", "1234567890123456789",
                                      "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
                                      "1.0000000000000000000000", "3.700", "11.100", "1e3", "12-3", "1.2.3", "+-1",
                                      "00000000000000000000000000001", "4.35", "0.1", "0.3", "2.675"};
    for (int round = 0; round < 200000; ++round) {
        std::string t;
        const int sign = int(rng() % 4);
        if (sign == 1)
            t += '-';
        else if (sign == 2)
            t += '+';
        // Up to 20 digits before the point and 24 after it, so the digits together often exceed 64
        // bits. Either part can be empty, which also gives texts with no digit at all.
        const int whole = int(rng() % 21), fraction = int(rng() % 25);
        t += digits(whole);
        if (rng() % 3 != 0)
            t += "." + digits(fraction);
        // Reading must stop at the x; the point and the exponent after it do not belong to the
        // number.
        if (rng() % 4 == 0)
            t += std::string("x.5e-");
        texts.push_back(t);
    }
    // Compared by bits, so a result off by the last place fails too.
    for (const std::string& t : texts)
        ASSERT_TRUE(sameNumber(leadingNumber(t), leadingNumberByFromChars(t))) << "[" << t << "]";
}

TEST(ImportTextForms, AnchorsFromAPlaceMatchTheSearchOfAll)
{
    std::mt19937 rng(7104);
    const std::string png = "\x89PNG";
    for (int round = 0; round < 300; ++round) {
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("Sheet1");
        const int id = book->addPicture2(png.data(), unsigned(png.size()));
        const int pictures = int(rng() % 60);
        const int rows = 1 + int(rng() % 20), cols = 1 + int(rng() % 6);
        // Cells are drawn freely, so several pictures can land in one cell and many cells get
        // none.
        for (int p = 0; p < pictures; ++p)
            s->setPicture2(int(rng() % unsigned(rows)), int(rng() % unsigned(cols)), id, 1 + int(rng() % 30),
                           1 + int(rng() % 30), 0, 0);
        const SketchAnchors anchors(*s);
        // Walks in order, as the reader makes them, and lookups from places anywhere.
        size_t place = 0;
        // Starts one before the first row and column and goes one past the last, where no picture
        // is placed and both lookups must give null.
        for (int r = -1; r <= rows; ++r)
            for (int c = -1; c <= cols; ++c) {
                // Skipped cells make the walk jump, so the place can lie several anchors behind
                // the cell asked for.
                if (rng() % 3 == 0)
                    continue;
                const PlacedSketch* expected = anchors.at(r, c);
                // Compares pointers: it has to be the same anchor, not just one with equal values.
                ASSERT_EQ(anchors.atFrom(place, r, c), expected) << round << " " << r << "," << c;
                // Starts anywhere, up to two past the end; the place may not change the answer.
                size_t any = rng() % (anchors.size() + 3);
                ASSERT_EQ(anchors.atFrom(any, r, c), expected) << round << " " << r << "," << c;
                // Looks ahead to the next row with a copy, so that the walk goes on from its own
                // place.
                size_t copy = place;
                ASSERT_EQ(anchors.atFrom(copy, r + 1, c), anchors.at(r + 1, c));
            }
    }
}

TEST(ImportTextForms, AnchorsAreTheLastPictureEachCellPlaces)
{
    std::mt19937 rng(7105);
    const std::string png = "\x89PNG";
    for (int round = 0; round < 400; ++round) {
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("Sheet1");
        const int ids[2] = {book->addPicture2(png.data(), unsigned(png.size())),
                            book->addPicture2(png.data(), unsigned(png.size()))};
        const int pictures = int(rng() % 50);
        const int rows = 1 + int(rng() % 15), cols = 1 + int(rng() % 5);
        // Row by row, one a cell (in order), or anywhere with cells placed more than once.
        const bool inOrder = round % 3 == 0;
        for (int p = 0; p < pictures; ++p) {
            // In order, picture 4 with 3 columns goes to row 1, column 1. These rows can run
            // beyond the drawn row count.
            const int row = inOrder ? p / cols : int(rng() % unsigned(rows));
            const int col = inOrder ? p % cols : int(rng() % unsigned(cols));
            s->setPicture2(row, col, ids[rng() % 2], 1 + int(rng() % 30), 1 + int(rng() % 30), 0, 0);
        }
        const SketchAnchors anchors(*s);
        // Covers both ways of placing: 49 pictures in one column fill rows 0 to 48, and the walk
        // goes on to 50.
        for (int r = -1; r <= std::max(rows, pictures / cols + 1); ++r)
            for (int c = -1; c <= cols; ++c) {
                // The search of every placement with all it gives, the last one of the cell winning.
                std::optional<PlacedSketch> expected;
                // Goes on after a match, so a later picture in the same cell replaces an earlier
                // one.
                for (int p = 0; p < s->pictureSize(); ++p) {
                    int top, left, bottom, right, w, h, x, y;
                    const int id = s->getPicture(p, &top, &left, &bottom, &right, &w, &h, &x, &y);
                    if (id >= 0 && top == r && left == c)
                        expected = PlacedSketch{id, w, h};
                }
                const PlacedSketch* found = anchors.at(r, c);
                ASSERT_EQ(found != nullptr, expected.has_value()) << round << " " << r << "," << c;
                if (found) {
                    EXPECT_EQ(found->bookIndex, expected->bookIndex);
                    EXPECT_EQ(found->width, expected->width);
                    EXPECT_EQ(found->height, expected->height);
                }
            }
    }
}

TEST(ImportTextForms, SameTextMatchesComparingEveryByte)
{
    std::mt19937 rng(7106);
    // An array of single characters has no ending NUL, so its sizeof is the number of bytes to
    // draw from.
    const char bytes[] = {'a', 'b', '\0', ' ', '\xE6', '\x9D', '1', '.'};
    auto randomText = [&](size_t length) {
        std::string t;
        for (size_t i = 0; i < length; ++i)
            t += bytes[rng() % sizeof bytes];
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const size_t length = rng() % 40;
        const std::string a = randomText(length);
        // Two rounds in three start from a copy of a, since two independent random texts would
        // rarely be equal or differ in one byte only. Some of the others keep the length, so that
        // the content has to decide.
        std::string b = rng() % 3 == 0 ? randomText(rng() % 3 == 0 ? length : rng() % 40) : a;
        if (!b.empty() && rng() % 2 == 0)
            b[rng() % b.size()] = bytes[rng() % sizeof bytes];  // one byte changed, or kept
        ASSERT_EQ(sameText(a, b), std::string_view(a) == std::string_view(b)) << "[" << a << "] [" << b << "]";
        ASSERT_EQ(sameText(b, a), std::string_view(a) == std::string_view(b));
    }
    EXPECT_TRUE(sameText("", ""));
    // The length is given because the view would otherwise end before the NUL; a text of one NUL
    // is not the empty text.
    EXPECT_FALSE(sameText("", std::string_view("\0", 1)));
}

TEST(ImportTextForms, ColumnTextsFindTheLastTextsKept)
{
    std::mt19937 rng(7107);
    // Nine texts for four places, so older ones keep dropping out and are asked for again.
    const char* const texts[] = {"", "a", "条筋", "A_80", "HRB400", "3.700", "11.100", "a b", "0123456789abcdefg"};
    for (int round = 0; round < 500; ++round) {
        ColumnTexts<int, 4> kept;
        std::vector<std::pair<std::string_view, int>> history;  // every text kept, in order
        for (int step = 0; step < 40; ++step) {
            const std::string_view text = texts[rng() % 9];
            // Among the last four kept (a text is kept when it is not found, so once there).
            const int* expected = nullptr;
            // The test on the size comes first because the subtraction is unsigned: with 3 texts,
            // 3 - 4 would wrap to a huge index and the loop would find nothing.
            for (size_t i = history.size() > 4 ? history.size() - 4 : 0; i < history.size(); ++i)
                if (history[i].first == text)
                    expected = &history[i].second;
            const int* found = kept.find(text);
            ASSERT_EQ(found != nullptr, expected != nullptr) << round << " " << step;
            if (found) {
                // The expected pointer leads into the history, so it is read before anything is
                // appended, which could move the elements.
                ASSERT_EQ(*found, *expected);
            } else {
                // Only a miss is kept, and a hit does not renew a text's place. After keeping a,
                // b, c and d, finding a and then keeping e still drops a.
                kept.keep(text) = step;
                history.emplace_back(text, step);
            }
        }
    }
}

}  // namespace
}  // namespace zel
