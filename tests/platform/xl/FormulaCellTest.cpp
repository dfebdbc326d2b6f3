// Formula cells read as the values their file cached, the way the component-list imports need
// them: numbers, texts and booleans as such, errors and formulas without a cached value as no
// number or text.
#include <gtest/gtest.h>

#include <memory>

#include "XlTestUtil.h"
#include "xl/Book.h"

namespace {

TEST(XlFormulaCells, CachedResultsAreTheCellValues)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "formulas.xlsx").string();
    int rc = -1;
    auto out = xltest::runPython({xltest::script("make_formula_xlsx.py"), path}, &rc);
    ASSERT_EQ(rc, 0) << xltest::joined(out);
    std::unique_ptr<xl::Book, void (*)(xl::Book*)> book(xl::xlCreateXMLBookA(), [](xl::Book* b) { b->release(); });
    ASSERT_TRUE(book->load(path)) << book->errorMessage();
    const xl::Sheet* s = book->getSheet(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cellType(0, 0), xl::CELLTYPE_NUMBER);
    EXPECT_DOUBLE_EQ(s->readNum(0, 0), 5.5);
    EXPECT_EQ(s->cellType(0, 1), xl::CELLTYPE_STRING);
    EXPECT_STREQ(s->readStr(0, 1), "单长");
    EXPECT_EQ(s->cellType(0, 2), xl::CELLTYPE_BOOLEAN);
    EXPECT_EQ(s->cellType(0, 3), xl::CELLTYPE_ERROR);
    EXPECT_EQ(s->readStr(0, 3), nullptr);
    EXPECT_NE(s->cellType(0, 4), xl::CELLTYPE_NUMBER);
    EXPECT_EQ(s->readStr(0, 4), nullptr);
}

}  // namespace
