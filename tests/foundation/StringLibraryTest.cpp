/*
 * Tests the strlib conversions between UTF-8, wide and ANSI text, the allocator hooks beneath
 * them, and the LightString class. Fixture tests install counting hooks before the body and remove
 * them after it, so the allocations of the library land in one shared log that the run helpers and
 * liveBlocks read. The run helpers call a conversion, take the buffer size from the log, copy the
 * text and release the buffer, in that order. The hook and death tests stand outside the fixture
 * because they set hooks themselves. LightString is checked for shared empty values, growth,
 * formatting, comparison, searching and splitting.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/StringLibrary.h"

using namespace zel;
using testsupport::toHex;

namespace {

// Hooks that count what passes through them.
struct HookLog {
    int mallocs = 0;
    int callocs = 0;
    int reallocs = 0;
    int frees = 0;
    std::vector<size_t> sizes;  // bytes of each malloc and calloc, in order
};
// Shared by the four hooks and read by the tests. Only installCountingHooks resets it, so the
// counts stay readable after removeHooks.
HookLog gLog;

void* countingMalloc(size_t size)
{
    ++gLog.mallocs;
    gLog.sizes.push_back(size);
    return std::malloc(size);
}
// Logs the product, so a calloc of 5 items of 2 bytes appears in sizes as 10, just like a malloc
// of 10.
void* countingCalloc(size_t count, size_t size)
{
    ++gLog.callocs;
    gLog.sizes.push_back(count * size);
    return std::calloc(count, size);
}
// Adds nothing to sizes and does not enter liveBlocks, because resizing an existing block leaves
// the number of blocks as it was.
void* countingRealloc(void* block, size_t size)
{
    ++gLog.reallocs;
    return std::realloc(block, size);
}
// Counts each call, a null block included, so a test can tell whether a release of null got as far
// as the hook.
void countingFree(void* block)
{
    ++gLog.frees;
    std::free(block);
}

// Clears the log before the hooks go in, so that each test counts from zero.
void installCountingHooks()
{
    gLog = {};
    strlib::setMallocHook(&countingMalloc);
    strlib::setCallocHook(&countingCalloc);
    strlib::setReallocHook(&countingRealloc);
    strlib::setFreeHook(&countingFree);
}

// A null hook means the standard allocator. The log is left alone, which lets a test show that
// later allocations no longer reach it.
void removeHooks()
{
    strlib::setMallocHook(nullptr);
    strlib::setCallocHook(nullptr);
    strlib::setReallocHook(nullptr);
    strlib::setFreeHook(nullptr);
}

// Every test here runs with counting hooks and removes them afterwards.
class StringLibrary : public ::testing::Test {
protected:
    void SetUp() override { installCountingHooks(); }
    void TearDown() override { removeHooks(); }
    // Blocks handed out and not yet freed. It balances only if a block starts with malloc or
    // calloc, not with a realloc of null.
    int liveBlocks() const { return gLog.mallocs + gLog.callocs - gLog.frees; }
};

// Turns null into empty text, since a string may not be built from a null pointer.
std::u16string wideOf(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// One conversion run: the result as bytes, the size reported and the bytes of the result buffer
// (the last allocation the conversion made).
struct Converted {
    std::string bytes;
    // What the conversion reports through its size argument; this can be larger than the text, as
    // the buffer may have room to spare.
    size_t size = 0;
    size_t bufferBytes = 0;
};

// The source must not be null: the conversions answer that with a null result, which cannot be
// copied into a string.
Converted runNarrow(void (*convert)(const char*, char**, size_t*), const char* source)
{
    Converted c;
    char* out = nullptr;
    convert(source, &out, &c.size);
    // The last logged size belongs to the result, as a temporary wide copy is allocated before it.
    // It must be read before another conversion runs.
    c.bufferBytes = gLog.sizes.empty() ? 0 : gLog.sizes.back();
    // Copies up to the first NUL, so bytes holds the text without the spare room, and does so
    // before the buffer is released.
    c.bytes = out;
    strlib::release(out);
    return c;
}

Converted runFromWide(void (*convert)(const char16_t*, char**, size_t*), const char16_t* source)
{
    return runNarrow(reinterpret_cast<void (*)(const char*, char**, size_t*)>(convert),
                     reinterpret_cast<const char*>(source));
}

struct WideConverted {
    std::u16string text;
    size_t size = 0;
    size_t bufferBytes = 0;
    // Starts true and turns false at the first non-zero unit found behind the text.
    bool zeroFilledTail = true;
};

// Works like runNarrow for wide results, and also inspects the rest of the buffer while it is
// still allocated.
WideConverted runToWide(void (*convert)(const char*, char16_t**, size_t*), const char* source)
{
    WideConverted c;
    char16_t* out = nullptr;
    convert(source, &out, &c.size);
    c.bufferBytes = gLog.sizes.empty() ? 0 : gLog.sizes.back();
    c.text = wideOf(out);
    // Starts at the terminator and counts in 2-byte units. For "中a" in 10 bytes the text has 2
    // units, so units 2, 3 and 4 are checked.
    for (size_t i = c.text.size(); i < c.bufferBytes / 2; ++i)
        c.zeroFilledTail = c.zeroFilledTail && out[i] == 0;
    strlib::release(out);
    return c;
}

// --- conversions ------------------------------------------------------------------------------------

TEST_F(StringLibrary, NullSourceGivesNullAndLeavesTheSize)
{
    const size_t untouched = 12345;
    size_t size = untouched;
    char* narrow = reinterpret_cast<char*>(&size);  // anything but null
    char16_t* wide = reinterpret_cast<char16_t*>(&size);

    strlib::utf8ToWide(nullptr, &wide, &size);
    EXPECT_EQ(wide, nullptr);
    strlib::ansiToWide(nullptr, &wide, &size);
    EXPECT_EQ(wide, nullptr);
    narrow = reinterpret_cast<char*>(&size);
    strlib::wideToUtf8(nullptr, &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    // Set again before the call, because the previous one left null here and a function that wrote
    // nothing would otherwise pass.
    narrow = reinterpret_cast<char*>(&size);
    strlib::wideToAnsi(nullptr, &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    narrow = reinterpret_cast<char*>(&size);
    strlib::ansiToUtf8(nullptr, &narrow, &size);
    EXPECT_EQ(narrow, nullptr);
    narrow = reinterpret_cast<char*>(&size);
    strlib::utf8ToAnsi(nullptr, &narrow, &size);
    EXPECT_EQ(narrow, nullptr);

    // All six calls were given the same size variable, so a write by any one of them would show
    // here.
    EXPECT_EQ(size, untouched);
    EXPECT_EQ(liveBlocks(), 0);
}

TEST_F(StringLibrary, EmptyWideToAnsiIsATwoByteBuffer)
{
    // Follows the same rule as longer text, 2 bytes per character plus 2: 0 x 2 + 2 = 2.
    const auto c = runFromWide(&strlib::wideToAnsi, u"");
    EXPECT_EQ(c.bytes, "");
    EXPECT_EQ(c.size, 2u);
    EXPECT_EQ(c.bufferBytes, 2u);
}

TEST_F(StringLibrary, NarrowResultsHaveTheirBufferAndSize)
{
    struct Case {
        const char* name;
        // Held as a function so that the conversion runs inside the loop, after the log of sizes
        // has been cleared, and not while the table is built.
        std::function<Converted()> run;
        std::string expected;
        size_t size;
        size_t bufferBytes;
    };
    // The reported size is that of the buffer, not of the text. "中a" is 4 bytes of UTF-8, yet from
    // wide text it reports 24, while from ANSI it reports 5, the text and its terminator.
    const Case cases[] = {
        // 2 characters: x 8 + 8
        {"wide to UTF-8", [] { return runFromWide(&strlib::wideToUtf8, u"中a"); }, "中a", 24, 24},
        // 2 characters: x 2 + 2
        {"wide to ANSI", [] { return runFromWide(&strlib::wideToAnsi, u"中a"); }, "\xD6\xD0" "a", 6, 6},
        // exactly the UTF-8 length with its terminator
        {"ANSI to UTF-8", [] { return runNarrow(&strlib::ansiToUtf8, "\xD6\xD0" "a"); }, "中a", 5, 5},
        // 4 source bytes + 1
        {"UTF-8 to ANSI", [] { return runNarrow(&strlib::utf8ToAnsi, "中a"); }, "\xD6\xD0" "a", 5, 5},
        {"empty ANSI to UTF-8", [] { return runNarrow(&strlib::ansiToUtf8, ""); }, "", 1, 1},
        {"empty UTF-8 to ANSI", [] { return runNarrow(&strlib::utf8ToAnsi, ""); }, "", 1, 1},
        {"empty wide to UTF-8", [] { return runFromWide(&strlib::wideToUtf8, u""); }, "", 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a conversion that allocated nothing would be credited with the buffer of
        // the case before. The call counters stay, so the balance after the loop covers all cases.
        gLog.sizes.clear();
        const Converted got = c.run();
        EXPECT_EQ(toHex(got.bytes), toHex(c.expected));
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(got.bufferBytes, c.bufferBytes);
    }
    EXPECT_EQ(liveBlocks(), 0);
}

// The size counts wide characters, one for each source byte and one for the terminator, and the
// buffer takes two bytes for each of them.
TEST_F(StringLibrary, WideResultsHaveTheirBufferAndSize)
{
    // 4 UTF-8 bytes: 5 wide characters, 10 bytes, zero-filled behind the text.
    auto c = runToWide(&strlib::utf8ToWide, "中a");
    EXPECT_EQ(c.text, u"中a");
    EXPECT_EQ(c.size, 5u);
    EXPECT_EQ(c.bufferBytes, 10u);
    EXPECT_TRUE(c.zeroFilledTail);

    // 3 ANSI bytes: 4 wide characters, 8 bytes.
    c = runToWide(&strlib::ansiToWide, "\xD6\xD0" "a");
    EXPECT_EQ(c.text, u"中a");
    EXPECT_EQ(c.size, 4u);
    EXPECT_EQ(c.bufferBytes, 8u);

    // Empty text still gets a buffer for its terminator: 0 + 1 = 1 wide character, 2 bytes.
    c = runToWide(&strlib::utf8ToWide, "");
    EXPECT_EQ(c.text, u"");
    EXPECT_EQ(c.size, 1u);
    EXPECT_EQ(c.bufferBytes, 2u);
    EXPECT_EQ(liveBlocks(), 0);
}

TEST_F(StringLibrary, EveryBufferComesFromTheHooksAndGoesBackThroughThem)
{
    char* narrow = nullptr;
    strlib::ansiToUtf8("\xB4\xED\xCE\xF3", &narrow);  // through a temporary wide copy
    EXPECT_STREQ(narrow, "错误");
    EXPECT_EQ(liveBlocks(), 1);  // the temporary copy is gone, the result remains
    // The temporary copy has been freed already, so the release is measured as a difference and
    // not as a total.
    const int freesBefore = gLog.frees;
    strlib::release(narrow);
    EXPECT_EQ(gLog.frees, freesBefore + 1);

    strlib::utf8ToAnsi("信息", &narrow);
    strlib::release(narrow);
    char16_t* wide = nullptr;
    strlib::utf8ToWide("x", &wide);
    strlib::release(wide);
    strlib::ansiToWide("x", &wide);
    strlib::release(wide);
    strlib::wideToUtf8(u"x", &narrow);
    strlib::release(narrow);
    strlib::wideToAnsi(u"x", &narrow);
    strlib::release(narrow);

    // Malloc and calloc are added together, so the test does not depend on which of them a
    // conversion uses. The two temporary copies belong to the conversions between ANSI and UTF-8,
    // which pass through wide text.
    EXPECT_EQ(gLog.mallocs + gLog.callocs, 8);  // six results and two temporary copies
    EXPECT_EQ(liveBlocks(), 0);
}

// Checks the code page against an independent converter, so iconv must be installed where the test
// runs.
TEST_F(StringLibrary, AnsiMessageReadsBackWithTheIconvTool)
{
    const char16_t* message = u"无法找到以下升级文件：\n/opt/kvta/updater.exe\n升级失败！";
    char* ansi = nullptr;
    strlib::wideToAnsi(message, &ansi);
    // Copied out first, because the buffer is gone after the release.
    const std::string bytes = ansi;
    strlib::release(ansi);

    std::string utf8;
    // Stops at a failed run, whose output would say nothing about the conversion.
    ASSERT_EQ(testsupport::runProgram({"iconv", "-f", "CP936", "-t", "UTF-8"}, &utf8, bytes), 0);
    EXPECT_EQ(utf8, "无法找到以下升级文件：\n/opt/kvta/updater.exe\n升级失败！");
}

TEST_F(StringLibrary, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    // A surrogate pair, which is one character and gives one question mark, followed later by a
    // lone low surrogate, which gives another.
    const char16_t smileAndLone[] = {u'a', 0xD83D, 0xDE00, u'b', 0xDC00, u'c', 0};
    EXPECT_EQ(runFromWide(&strlib::wideToAnsi, smileAndLone).bytes, "a?b?c");
    // Four UTF-8 bytes become one, so the text fits the source-sized buffer.
    const auto c = runNarrow(&strlib::utf8ToAnsi, "a\xF0\x9F\x98\x80中");
    // The source has 1 + 4 + 3 = 8 bytes and the result 1 + 1 + 2 = 4, so the reported size again
    // exceeds the text.
    EXPECT_EQ(toHex(c.bytes), toHex("a?\xD6\xD0"));
    EXPECT_EQ(c.size, 9u);  // 8 source bytes + 1
}

// One bad sequence empties the whole result: even the valid "ok" in front of it is dropped.
TEST_F(StringLibrary, TextInvalidInItsEncodingConvertsToEmpty)
{
    EXPECT_EQ(runToWide(&strlib::utf8ToWide, "ok\xFF").text, u"");
    EXPECT_EQ(runToWide(&strlib::ansiToWide, "ok\xD6").text, u"");
    const auto a = runNarrow(&strlib::ansiToUtf8, "ok\xD6");
    EXPECT_EQ(a.bytes, "");
    // ANSI to UTF-8 measures its result, here only a terminator, whereas UTF-8 to ANSI below sizes
    // by the source: 2 bytes + 1 = 3.
    EXPECT_EQ(a.size, 1u);
    const auto b = runNarrow(&strlib::utf8ToAnsi, "\xC0\xAF");
    EXPECT_EQ(b.bytes, "");
    EXPECT_EQ(b.size, 3u);
    // A lone surrogate empties the UTF-8 result, unlike wideToAnsi, which puts a question mark in
    // its place.
    const char16_t lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(runFromWide(&strlib::wideToUtf8, lone).bytes, "");
    EXPECT_EQ(liveBlocks(), 0);
}

// The standard lets malloc(0) return null, which a caller could not tell from running out of
// memory. These requests must therefore yield a real block that can be released.
TEST_F(StringLibrary, ZeroSizedRequestsStillGiveABlock)
{
    void* a = strlib::allocate(0);
    void* b = strlib::allocateZeroed(0, 8);
    void* c = strlib::reallocate(nullptr, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    strlib::release(a);
    strlib::release(b);
    strlib::release(c);
    strlib::release(nullptr);  // nothing to free
    // Three blocks, three frees: the release of null stopped before the hook, which would have
    // counted it.
    EXPECT_EQ(gLog.frees, 3);
}

TEST(StringLibraryHooks, UnsetHooksUseTheStandardAllocator)
{
    removeHooks();
    EXPECT_EQ(strlib::mallocHook(), nullptr);
    EXPECT_EQ(strlib::freeHook(), nullptr);
    EXPECT_EQ(strlib::defaultMalloc(), &::malloc);
    EXPECT_EQ(strlib::defaultCalloc(), &::calloc);
    EXPECT_EQ(strlib::defaultRealloc(), &::realloc);
    EXPECT_EQ(strlib::defaultFree(), &::free);

    // Also zeroes the log, which the last check of this test relies on.
    installCountingHooks();
    EXPECT_EQ(strlib::mallocHook(), &countingMalloc);
    EXPECT_EQ(strlib::callocHook(), &countingCalloc);
    EXPECT_EQ(strlib::reallocHook(), &countingRealloc);
    EXPECT_EQ(strlib::freeHook(), &countingFree);
    removeHooks();

    char* out = nullptr;
    strlib::wideToUtf8(u"abc", &out);
    EXPECT_STREQ(out, "abc");
    // Freed directly and not through release, which works only if the buffer really came from the
    // standard allocator.
    std::free(out);  // made by the standard allocator
    EXPECT_EQ(gLog.mallocs, 0);
}

// Stands in for an exhausted allocator by refusing each request.
void* noMemory(size_t)
{
    return nullptr;
}
void* noMemoryRealloc(void*, size_t)
{
    return nullptr;
}

// Each statement runs in a child process, so the failing hooks set there never reach this one and
// need no removal.
TEST(StringLibraryDeathTest, RunningOutOfMemoryEndsTheProcess)
{
    // This style starts the test program afresh for the child instead of continuing from a fork,
    // which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            strlib::setMallocHook(&noMemory);
            char* out = nullptr;
            strlib::wideToAnsi(u"text", &out);
        },
        "out of memory");
    // The string is built while allocation still works, so it is the growth through realloc that
    // fails.
    EXPECT_DEATH(
        {
            LightString s("grows");
            strlib::setReallocHook(&noMemoryRealloc);
            s += " further";
        },
        "out of memory");
}

// --- LightString -------------------------------------------------------------------------------------

TEST_F(StringLibrary, EmptyStringsShareOneValueAndOwnNoMemory)
{
    // The object is a single pointer, so there is no room in it for a length; whatever else a
    // string needs must be kept elsewhere.
    EXPECT_EQ(sizeof(LightString), sizeof(void*));
    const LightString a;
    const LightString b("");
    const LightString c(static_cast<const char*>(nullptr));
    const LightString full("abc");
    LightString moved("xyz");
    // Leaves moved as an empty string that stays usable; it is put in the list below to check
    // this.
    const LightString taken(std::move(moved));
    // Collects the ways to arrive at empty text: built empty, cut to nothing, read past the end,
    // joined from empties or moved from. Filling the vector copies them, and those copies must
    // take no string memory either, or the count at the end would exceed 2.
    const std::vector<LightString> empties = {
        a, b, c, full.left(0), full.right(0), full.mid(3), full.mid(99), full.token(1, ","),
        full.replaceAll("abc", ""), LightString(std::string_view()), a + b, moved,
    };
    for (size_t i = 0; i < empties.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(empties[i].empty());
        EXPECT_TRUE(empties[i].usesSharedEmpty());
        // Same address and not just same text: there is one shared empty value.
        EXPECT_EQ(empties[i].c_str(), a.c_str());
        EXPECT_STREQ(empties[i].c_str(), "");
    }
    EXPECT_FALSE(full.usesSharedEmpty());
    EXPECT_EQ(taken.view(), "xyz");
    // Only "abc" and "xyz" ever took memory.
    EXPECT_EQ(gLog.mallocs + gLog.callocs, 2);
}

TEST_F(StringLibrary, StringMemoryComesFromTheHooks)
{
    {
        LightString s("abc");
        s += "def";
        // The source lies in the very block being grown. Realloc may move that block, so the
        // append must not read from the old address afterwards.
        s += s;  // appends itself
        EXPECT_EQ(s.view(), "abcdefabcdef");
        // The same hazard with a part of the string: the view covers "def" inside the block that
        // may move.
        s += s.view().substr(3, 3);
        EXPECT_EQ(s.view(), "abcdefabcdefdef");
        // Only a lower bound, which leaves the growth policy free to reserve more or less.
        EXPECT_GE(gLog.reallocs, 2);
        // Growing went through realloc and neither added nor freed a block.
        EXPECT_EQ(liveBlocks(), 1);
    }
    EXPECT_EQ(liveBlocks(), 0);
}

// Takes snprintf as the reference for whole numbers and for doubles with six decimals.
TEST_F(StringLibrary, NumbersFormatLikePrintf)
{
    const int ints[] = {0, 7, -42, INT_MAX, INT_MIN};
    for (int v : ints) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%d", v);
        EXPECT_EQ(LightString(v).view(), expected);
    }
    const double doubles[] = {0.0, 1.5, -0.25, 0.1234567, 2.0000005, 1e20, -1e-9, 1.7976931348623157e308};
    for (double v : doubles) {
        SCOPED_TRACE(v);
        // The largest double prints 309 digits, a point and 6 decimals, 316 characters, so 400
        // bytes hold it with its terminator.
        std::vector<char> expected(400);
        std::snprintf(expected.data(), expected.size(), "%f", v);
        EXPECT_EQ(LightString(v).view(), expected.data());
    }
    // Fixed texts that do not lean on snprintf: the seventh decimal rounds up, and a tiny negative
    // number keeps its sign.
    EXPECT_EQ(LightString(0.1234567).view(), "0.123457");
    EXPECT_EQ(LightString(-1e-9).view(), "-0.000000");
}

TEST_F(StringLibrary, ConcatenationAndAssignment)
{
    const LightString a("墙");
    // The 3 goes through the constructor for whole numbers and becomes the text "3".
    LightString b = a + "板" + LightString("-") + LightString(3);
    EXPECT_EQ(b.view(), "墙板-3");
    EXPECT_EQ(("<" + b).view(), "<墙板-3");
    b = b;  // self-assignment keeps the text
    EXPECT_EQ(b.view(), "墙板-3");
    LightString c;
    c += 'x';
    // Appending an empty string must leave the text as it is.
    c += LightString();
    EXPECT_EQ(c.view(), "x");
    c = a;
    EXPECT_EQ(c, a);
    EXPECT_NE(c.c_str(), a.c_str());  // a copy owns its own bytes
}

// Bytes compare as unsigned values, and a text that is the beginning of another sorts before it.
// All six operators are checked against one expected sign.
TEST_F(StringLibrary, ComparisonsFollowByteOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of a <=> b
    };
    const Case cases[] = {
        {"", "", 0},         {"", "a", -1},        {"abc", "abc", 0},  {"abc", "abd", -1},
        {"ab", "abc", -1},   {"B", "a", -1},       {"z", "\xC3\xA9", -1},  // bytes from 0x80 sort last
        {"中", "中文", -1},  {"\xFF", "\x7F", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        const LightString a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.order == 0);
        EXPECT_EQ(a != b, c.order != 0);
        EXPECT_EQ(a < b, c.order < 0);
        EXPECT_EQ(a <= b, c.order <= 0);
        EXPECT_EQ(a > b, c.order > 0);
        EXPECT_EQ(a >= b, c.order >= 0);
    }
}

TEST_F(StringLibrary, CaseInsensitiveComparisonAndCaseCopies)
{
    const LightString s("Beam B-10 中文 x");
    EXPECT_EQ(s.compareNoCase("BEAM b-10 中文 X"), 0);
    EXPECT_LT(LightString("abc").compareNoCase("ABD"), 0);
    // Equal up to the shorter length apart from case, so the longer text sorts after the other.
    EXPECT_GT(LightString("abcd").compareNoCase("ABC"), 0);
    EXPECT_LT(LightString("").compareNoCase("a"), 0);
    EXPECT_EQ(s.toUpper().view(), "BEAM B-10 中文 X");
    EXPECT_EQ(s.toLower().view(), "beam b-10 中文 x");
    EXPECT_EQ(s.view(), "Beam B-10 中文 x");  // copies leave the original alone
    EXPECT_EQ(LightString("\xC3\xA9").toUpper().view(), "\xC3\xA9");  // only ASCII letters change
}

// Lengths that reach past the end are cut to what is there: mid(4, 99) of six characters gives the
// last two. A start at the end gives empty text.
TEST_F(StringLibrary, Parts)
{
    const LightString s("abcdef");
    EXPECT_EQ(s.left(2).view(), "ab");
    EXPECT_EQ(s.left(99).view(), "abcdef");
    EXPECT_EQ(s.right(2).view(), "ef");
    EXPECT_EQ(s.right(99).view(), "abcdef");
    EXPECT_EQ(s.mid(2).view(), "cdef");
    EXPECT_EQ(s.mid(2, 3).view(), "cde");
    EXPECT_EQ(s.mid(4, 99).view(), "ef");
    EXPECT_EQ(s.mid(6).view(), "");
}

// The number is the full width, not the count added, and text already that wide comes back
// unchanged.
TEST_F(StringLibrary, Padding)
{
    const LightString s("ab");
    EXPECT_EQ(s.padLeft(5, '*').view(), "***ab");
    EXPECT_EQ(s.padRight(5, '*').view(), "ab***");
    // Of an odd number of fill characters the right side gets the extra one: 5 - 2 = 3, so 1 left
    // and 2 right.
    EXPECT_EQ(s.padBoth(5, '*').view(), "*ab**");
    EXPECT_EQ(s.padBoth(6, '-').view(), "--ab--");
    EXPECT_EQ(s.padLeft(4).view(), "  ab");
    EXPECT_EQ(s.padLeft(1, '*').view(), "ab");
    EXPECT_EQ(LightString().padRight(3, '0').view(), "000");
}

// Positions count from the start of the text even when the search begins later; here b stands at 2
// and 6, the commas at 1 and 5.
TEST_F(StringLibrary, Searches)
{
    const LightString s("a,b;c,b");
    EXPECT_EQ(s.find('b'), 2u);
    EXPECT_EQ(s.find('b', 3), 6u);
    EXPECT_EQ(s.find('x'), LightString::npos);
    EXPECT_EQ(s.find("c,"), 4u);
    EXPECT_EQ(s.find(",b", 2), 5u);
    // An empty search text is found right where the search starts, while the replacing functions
    // treat it as no match.
    EXPECT_EQ(s.find("", 3), 3u);
    EXPECT_EQ(s.find("b", 99), LightString::npos);
    // The earliest position in the text wins, not the first character of the set: the comma at 1
    // comes before the semicolon at 3.
    EXPECT_EQ(s.findAnyOf(";,"), 1u);
    EXPECT_EQ(s.findAnyOf(";", 2), 3u);
    EXPECT_EQ(s.findAnyOf("xyz"), LightString::npos);
    EXPECT_EQ(s.findLast('b'), 6u);
    EXPECT_EQ(s.findLast(",b"), 5u);
    EXPECT_EQ(s.findLast('x'), LightString::npos);
    EXPECT_EQ(LightString().find('a'), LightString::npos);
}

// The replacing functions return new strings and leave the original as it was, which the last line
// confirms.
TEST_F(StringLibrary, Replacements)
{
    const LightString s("a-b-c");
    EXPECT_EQ(s.replace('-', '+').view(), "a+b+c");
    EXPECT_EQ(s.replaceFirst("-", "--").view(), "a--b-c");
    EXPECT_EQ(s.replaceAll("-", "--").view(), "a--b--c");
    EXPECT_EQ(s.replaceAll("-", "").view(), "abc");
    EXPECT_EQ(s.replaceAll("a-b", "中").view(), "中-c");
    EXPECT_EQ(LightString("aaaa").replaceAll("aa", "a").view(), "aa");  // no overlapping matches
    // Inserted text is not searched again, otherwise a replacement that contains the search text
    // would never come to an end.
    EXPECT_EQ(LightString("aaa").replaceAll("a", "aa").view(), "aaaaaa");
    EXPECT_EQ(s.replaceAll("", "x").view(), "a-b-c");  // an empty search text matches nothing
    EXPECT_EQ(s.replaceFirst("", "x").view(), "a-b-c");
    EXPECT_EQ(s.replaceFirst("z", "x").view(), "a-b-c");
    EXPECT_EQ(s.view(), "a-b-c");
}

// Each character of the delimiters separates, and runs of them count as one, so no empty tokens
// arise. Without delimiters the whole text is a single token.
TEST_F(StringLibrary, Tokens)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a,b;c", ",;", {"a", "b", "c"}},
        {",,a,,b,,", ",", {"a", "b"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"whole text", "", {"whole text"}},
        {"钢筋 HRB400  12", " ", {"钢筋", "HRB400", "12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LightString s(c.text);
        // Must hold before the loop, which asks for each expected token by its index.
        ASSERT_EQ(s.countTokens(c.delimiters), c.tokens.size());
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(s.token(i, c.delimiters).view(), c.tokens[i]);
        // Asking one past the last token gives an empty string and not an error.
        EXPECT_TRUE(s.token(c.tokens.size(), c.delimiters).empty());
    }
}

}  // namespace
