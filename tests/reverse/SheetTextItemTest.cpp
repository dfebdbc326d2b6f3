// Text items of the recognition: trimming with the glyph boxes of the kept characters, the blank
// test, and the joining of the texts of one table cell.
#include <gtest/gtest.h>

#include "geometry/SingleLine.h"
#include "render/TextElement.h"
#include "reverse/SheetTextItems.h"

namespace zel {
namespace {

// An element whose characters are laid out as glyphs 0.1 wide and 0.2 high, one after the other
// from x = 0; the text box is the union of all glyphs.
void layOut(TextElement& e, const std::string& text)
{
    e.setTextUtf8(text.c_str());
    TextLine line;
    const size_t n = e.text.size();
    for (size_t i = 0; i < n; ++i) {
        GlyphQuad q;
        q.x0 = 0.1f * float(i), q.x1 = q.x0 + 0.1f, q.bottom = 0, q.top = 0.2f;
        line.glyphs.push_back(q);
    }
    e.lines.push_back(line);
    e.bounds = {0, 0, 0.1f * float(n), 0.2f};
    e.fontSize = 0.2f;
}

TEST(SheetTextItem, TrimmedItemTakesTheBoxOfItsCharacters)
{
    TextElement padded;
    layOut(padded, "  12 ");
    const auto item = makeTextItem(10, 20, padded);
    EXPECT_EQ(item->text, "12");
    EXPECT_FLOAT_EQ(item->width, 0.2f);
    EXPECT_FLOAT_EQ(item->height, 0.2f);
    // Box centre 0.25, kept glyphs centre 0.3.
    EXPECT_FLOAT_EQ(item->x, 10.05f);
    EXPECT_FLOAT_EQ(item->z, 20.0f);
    EXPECT_EQ(item->source, &padded);
    EXPECT_FLOAT_EQ(item->size, 0.2f);

    TextElement plain;
    layOut(plain, "C30");
    const auto same = makeTextItem(1, 2, plain);
    EXPECT_EQ(same->text, "C30");
    EXPECT_FLOAT_EQ(same->width, 0.3f);
    EXPECT_FLOAT_EQ(same->x, 1.0f);

    TextElement blank;
    layOut(blank, "   ");
    EXPECT_EQ(makeTextItem(0, 0, blank)->text, "   ");
}

TEST(SheetTextItem, TrimmedTextTable)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"  ", ""},
        {" \t\n", ""},
        {"  12 ", "12"},
        {"\tA80\n", "A80"},
        {std::string(100, 'x'), std::string(100, 'x')},
        {std::string(101, 'x'), ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(trimmedText(in), out) << "'" << in << "'";
}

textItem text(const std::string& s, float x, float z, float width, float size = 0.1f)
{
    textItem t;
    t.text = s;
    t.x = x, t.z = z, t.width = width, t.height = size, t.size = size;
    return t;
}

TEST(SheetTextItem, CellTextsJoinInReadingOrder)
{
    struct Case {
        const char* what;
        std::vector<textItem> texts;
        bool hasLine;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"grade and word on one line", {text("混凝土", 0.55f, 0, 0.3f), text("C30", 0.2f, 0, 0.3f)}, false, {"C30混凝土"}},
        {"two numbers stay apart", {text("12", 0, 0, 0.2f), text("34", 0.25f, 0, 0.2f)}, false, {"12", "34"}},
        {"number and letter on the next line", {text("12", 0, 0, 0.2f), text("A", 0, 0.15f, 0.1f)}, false, {"12\nA"}},
        {"far apart on one line", {text("A", 0, 0, 0.1f), text("B", 1, 0, 0.1f)}, false, {"A", "B"}},
        {"three lines", {text("c", 0, 0.2f, 0.1f), text("a", 0, 0, 0.1f), text("b", 0, 0.1f, 0.1f)}, false,
         {"a\nb\nc"}},
        {"a cell with a line is left alone", {text("C30", 0.2f, 0, 0.3f), text("X", 0.45f, 0, 0.1f)}, true,
         {"C30", "X"}},
    };
    for (const Case& c : cases) {
        std::vector<textItem> items = c.texts;
        tabItem cell;
        for (textItem& t : items)
            cell.texts.push_back(&t);
        SingleLine line;
        if (c.hasLine)
            cell.lines.push_back(&line);
        mergeCellTexts(cell);
        std::vector<std::string> got;
        for (const textItem* t : cell.texts)
            got.push_back(t->text);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // The joined text spans both and keeps the first one's size.
    std::vector<textItem> items = {text("12", 0, 0, 0.2f), text("A", 0, 0.15f, 0.1f)};
    tabItem cell;
    cell.texts = {&items[0], &items[1]};
    mergeCellTexts(cell);
    EXPECT_FLOAT_EQ(items[0].z, 0.075f);
    EXPECT_FLOAT_EQ(items[0].height, 0.25f);
    EXPECT_FLOAT_EQ(items[0].size, 0.1f);
}

}  // namespace
}  // namespace zel
