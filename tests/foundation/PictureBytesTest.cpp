// Picture bytes that copies share: they read as the bytes they were given, a copy shares the
// block, a new value never changes the bytes other holders read, and empty bytes hold no block.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "foundation/PictureBytes.h"

namespace zel {
namespace {

TEST(PictureBytes, ReadsAsTheBytesGiven)
{
    const std::string bytes("\x89PNG\0\x01x", 7);  // a NUL inside
    PictureBytes p;
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(p.str(), "");
    p = bytes;
    EXPECT_FALSE(p.empty());
    EXPECT_EQ(p.size(), 7u);
    EXPECT_EQ(p.str(), bytes);
    EXPECT_EQ(p, bytes);
    EXPECT_EQ(p, std::string_view(bytes));
    EXPECT_EQ(std::string(p.begin(), p.end()), bytes);
    EXPECT_EQ(std::string(p.data(), p.size()), bytes);
    EXPECT_EQ(p.substr(1, 3), "PNG");
    const std::string& asString = p;
    EXPECT_EQ(asString, bytes);
    std::ostringstream out;
    out << p;
    EXPECT_EQ(out.str(), bytes);
    EXPECT_FALSE(p == "\x89PNG");  // up to the NUL only
    p.clear();
    EXPECT_TRUE(p.empty());
    p = std::string();
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p, "");
}

TEST(PictureBytes, CopiesShareAndNewValuesLeaveOthersAlone)
{
    std::mt19937 rng(9101);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(rng() % 40, '\0');
        for (char& c : bytes)
            c = char(rng());
        PictureBytes a;
        a = bytes;
        const PictureBytes b = a;
        EXPECT_EQ(b, bytes);
        EXPECT_EQ(b, a);
        EXPECT_EQ(a.sharesWith(b), true);
        PictureBytes c;
        c = bytes;  // equal bytes in a block of its own
        EXPECT_EQ(c, a);
        EXPECT_EQ(c.sharesWith(a), bytes.empty());
        std::string other = bytes + char(rng());
        a = other;
        EXPECT_EQ(a, other);
        EXPECT_EQ(b, bytes);
        EXPECT_EQ(c, bytes);
        EXPECT_FALSE(a == b);
        a.clear();
        EXPECT_EQ(b, bytes);
    }
}

}  // namespace
}  // namespace zel
