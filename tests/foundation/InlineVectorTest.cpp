// InlineVector against std::vector, its first form: random edit sequences applied to both must
// leave the same elements after every step, for lists kept inside the object and lists that
// moved to the heap, with trivially copyable and owning element types.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/InlineVector.h"

using zel::InlineVector;

namespace {

struct Plain {
    float x = 0, y = 0;
    int32_t tag = 0;
    bool operator==(const Plain&) const = default;
};

template <class T>
T makeValue(std::mt19937& random);

template <>
Plain makeValue<Plain>(std::mt19937& random)
{
    std::uniform_int_distribution<int> d(-50, 50);
    return Plain{float(d(random)) * 0.5f, float(d(random)), d(random)};
}

template <>
std::string makeValue<std::string>(std::mt19937& random)
{
    // Short texts stay in the string, long ones own a heap block.
    std::uniform_int_distribution<int> length(0, 40), letter('a', 'z');
    std::string s(size_t(length(random)), 'x');
    for (char& c : s)
        c = char(letter(random));
    return s;
}

template <class T, size_t N>
void expectSame(const InlineVector<T, N>& got, const std::vector<T>& want, int step)
{
    ASSERT_EQ(got.size(), want.size()) << "step " << step;
    ASSERT_EQ(got.empty(), want.empty()) << "step " << step;
    ASSERT_GE(got.capacity(), got.size()) << "step " << step;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "step " << step << " element " << i;
    size_t i = 0;
    for (const T& value : got)
        ASSERT_EQ(value, want[i++]) << "step " << step;
    ASSERT_TRUE(got == want) << "step " << step;
    ASSERT_EQ(got.toVector(), want) << "step " << step;
    if (!want.empty()) {
        ASSERT_EQ(got.front(), want.front());
        ASSERT_EQ(got.back(), want.back());
        ASSERT_EQ(*got.rbegin(), want.back());
    }
}

// One random edit applied to both lists.
template <class T, size_t N>
void randomEdit(std::mt19937& random, InlineVector<T, N>& got, std::vector<T>& want)
{
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(random); };
    switch (std::uniform_int_distribution<int>(0, 21)(random)) {
    case 0:
    case 1: {
        const T v = makeValue<T>(random);
        got.push_back(v);
        want.push_back(v);
        break;
    }
    case 2: {
        T v = makeValue<T>(random);
        T w = v;
        got.emplace_back(std::move(v));
        want.emplace_back(std::move(w));
        break;
    }
    case 3:
        // An element of the list itself, also when the append has to grow the list.
        if (!want.empty()) {
            const size_t i = pick(want.size() - 1);
            got.push_back(got[i]);
            want.push_back(want[i]);
        }
        break;
    case 4:
        if (!want.empty()) {
            got.pop_back();
            want.pop_back();
        }
        break;
    case 5: {
        const size_t at = pick(want.size());
        const T v = makeValue<T>(random);
        got.insert(got.begin() + at, v);
        want.insert(want.begin() + long(at), v);
        break;
    }
    case 6: {
        const size_t at = pick(want.size()), count = pick(6);
        const T v = makeValue<T>(random);
        got.insert(got.begin() + at, count, v);
        want.insert(want.begin() + long(at), count, v);
        break;
    }
    case 7: {
        const size_t at = pick(want.size());
        std::vector<T> more(pick(7));
        for (T& m : more)
            m = makeValue<T>(random);
        got.insert(got.begin() + at, more.begin(), more.end());
        want.insert(want.begin() + long(at), more.begin(), more.end());
        break;
    }
    case 8:
        if (!want.empty()) {
            const size_t at = pick(want.size() - 1);
            got.erase(got.begin() + at);
            want.erase(want.begin() + long(at));
        }
        break;
    case 9: {
        const size_t a = pick(want.size()), b = pick(want.size());
        const size_t from = std::min(a, b), to = std::max(a, b);
        got.erase(got.begin() + from, got.begin() + to);
        want.erase(want.begin() + long(from), want.begin() + long(to));
        break;
    }
    case 10: {
        const size_t n = pick(12);
        got.resize(n);
        want.resize(n);
        break;
    }
    case 11: {
        const size_t n = pick(12);
        const T v = makeValue<T>(random);
        got.resize(n, v);
        want.resize(n, v);
        break;
    }
    case 12:
        got.reserve(pick(16));
        break;
    case 13:
        got.shrink_to_fit();
        break;
    case 14:
        got.clear();
        want.clear();
        break;
    case 15: {
        // Copies both ways, and a copy of itself.
        InlineVector<T, N> copy(got);
        expectSame(copy, want, -1);
        InlineVector<T, N> other;
        other.push_back(makeValue<T>(random));
        other = copy;
        expectSame(other, want, -1);
        const InlineVector<T, N>& self = got;
        got = self;
        break;
    }
    case 16: {
        // Moves leave the source empty and hand over the elements.
        InlineVector<T, N> moved(std::move(got));
        EXPECT_TRUE(got.empty());
        expectSame(moved, want, -2);
        InlineVector<T, N> target;
        for (size_t i = pick(8); i > 0; --i)
            target.push_back(makeValue<T>(random));
        target = std::move(moved);
        got = std::move(target);
        InlineVector<T, N>& self = got;
        got = std::move(self);
        break;
    }
    case 17: {
        std::vector<T> fresh(pick(9));
        for (T& f : fresh)
            f = makeValue<T>(random);
        InlineVector<T, N> other(fresh);
        got.swap(other);
        want.swap(fresh);
        expectSame(other, fresh, -3);
        break;
    }
    case 18: {
        const size_t n = pick(9);
        const T v = makeValue<T>(random);
        got.assign(n, v);
        want.assign(n, v);
        break;
    }
    case 19: {
        std::vector<T> fresh(pick(9));
        for (T& f : fresh)
            f = makeValue<T>(random);
        got.assign(fresh.begin(), fresh.end());
        want.assign(fresh.begin(), fresh.end());
        break;
    }
    case 20: {
        const T v = want.empty() ? makeValue<T>(random) : want[pick(want.size() - 1)];
        erase_if(got, [&](const T& x) { return x == v; });
        std::erase_if(want, [&](const T& x) { return x == v; });
        break;
    }
    default: {
        const size_t at = pick(want.size());
        const T v = makeValue<T>(random);
        got.emplace(got.begin() + at, v);
        want.emplace(want.begin() + long(at), v);
        break;
    }
    }
}

template <class T, size_t N>
void runRandomEdits(uint32_t seed)
{
    std::mt19937 random(seed);
    for (int list = 0; list < 300; ++list) {
        InlineVector<T, N> got;
        std::vector<T> want;
        for (int step = 0; step < 60; ++step) {
            randomEdit(random, got, want);
            expectSame(got, want, step);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

}  // namespace

TEST(InlineVectorTest, RandomEditsOfPlainElementsMatchStdVector) { runRandomEdits<Plain, 4>(11); }

TEST(InlineVectorTest, RandomEditsOfOneInlineElementMatchStdVector) { runRandomEdits<Plain, 1>(12); }

TEST(InlineVectorTest, RandomEditsOfOwningElementsMatchStdVector) { runRandomEdits<std::string, 3>(13); }

TEST(InlineVectorTest, ListsWithinTheRoomStayInline)
{
    InlineVector<Plain, 4> v;
    EXPECT_TRUE(v.isInline());
    EXPECT_EQ(v.capacity(), 4u);
    for (int i = 0; i < 4; ++i)
        v.push_back(Plain{float(i), 0, i});
    EXPECT_TRUE(v.isInline());
    v.push_back(Plain{4, 0, 4});
    EXPECT_FALSE(v.isInline());
    // A list on the heap hands its block over on a move.
    const Plain* block = v.data();
    InlineVector<Plain, 4> moved(std::move(v));
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(v.isInline());
    EXPECT_TRUE(v.empty());
    moved.resize(2);
    moved.shrink_to_fit();
    EXPECT_TRUE(moved.isInline());
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].tag, 1);
}

TEST(InlineVectorTest, ListsBuildFromInitializerListsAndRanges)
{
    const InlineVector<std::string, 2> a{"a", "b", "c"};
    EXPECT_EQ(a.toVector(), (std::vector<std::string>{"a", "b", "c"}));
    const std::vector<std::string> source{"x", "y"};
    InlineVector<std::string, 2> b(source.begin(), source.end());
    EXPECT_TRUE(b == source);
    b = {"q"};
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(b.at(0), "q");
    EXPECT_THROW((void)b.at(1), std::out_of_range);
    b.insert(b.begin(), {"p", "o"});
    EXPECT_EQ(b.toVector(), (std::vector<std::string>{"p", "o", "q"}));
}
