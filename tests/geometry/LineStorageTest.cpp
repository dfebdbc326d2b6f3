// The vertices of a line and the lines of a shape in pooled lists, made with a list pool open or
// not: copies, moves, self-assignments and swaps of lines and shapes of every length keep exactly
// the vertices a std::vector of them (their first form) keeps, also after the pool is closed, and
// the records written before and after are the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

using Vertices = std::vector<SingleLine::Vertex>;

// Sets the fields one at a time from the generator, so two vertices drawn one after the other can
// hardly match and a lost or misplaced vertex shows.
SingleLine::Vertex randomVertex(std::mt19937& random)
{
    // The remainder becomes an int before 2000 is taken off, since an unsigned difference would
    // wrap. A draw of 0 gives about -2.006 and 4000 gives about 2.006.
    auto value = [&] { return float(int(random() % 4001) - 2000) / 997.0f; };
    SingleLine::Vertex v({value(), value(), value()}, random() % 3 == 0 ? value() : 0.0f);
    v.segmentsPerCircle = int32_t(random() % 30);
    v.runtimeWord = uint32_t(random());
    v.edgeValue = value();
    v.edgeFlags = int32_t(random() % 17);
    v.edgeExtraA = value();
    v.edgeExtraB = value();
    v.edgeExtraC = value();
    return v;
}

// Lengths of none, one, a few and many vertices.
size_t randomLength(std::mt19937& random)
{
    static const size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 9, 17, 40};
    return lengths[random() % std::size(lengths)];
}

// Puts the same vertices into the line and into firstForm, a plain std::vector that later checks
// use as the expected content.
SingleLine randomLine(std::mt19937& random, Vertices& firstForm)
{
    SingleLine line;
    firstForm.clear();
    for (size_t i = randomLength(random); i > 0; --i) {
        firstForm.push_back(randomVertex(random));
        line.vertices.push_back(firstForm.back());
    }
    line.closed = random() % 2 == 0;
    line.kind = int32_t(random() % 4);
    line.refName = random() % 2 ? std::string() : std::string(size_t(random() % 30), 'r');
    return line;
}

// Compares bit for bit, so 0 and -0 count as different. A failed ASSERT returns from this function
// only, and the calling test runs on.
void expectVertices(const SingleLine& line, const Vertices& want, const std::string& where)
{
    ASSERT_EQ(line.vertices.size(), want.size()) << where;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(std::memcmp(&line.vertices[i], &want[i], sizeof(SingleLine::Vertex)), 0) << where << " vertex " << i;
}

// The record of a line or a shape.
template <class Record>
std::string bytesOf(const Record& record)
{
    ArchiveWriter w;
    record.save(w);
    return w.takeBytes();
}

TEST(LineStorage, CopiesMovesAndSwapsOfLinesKeepTheirVertices)
{
    // The fixed seed repeats the same rounds on each run, so a round number in a failure message
    // can be found again.
    std::mt19937 random(2027);
    for (int round = 0; round < 2000; ++round) {
        const std::string where = "round " + std::to_string(round);
        // Every other round the lines are made in a pool, which closes before the copies of some.
        auto pool = round % 2 ? std::make_unique<ListPoolScope>() : nullptr;
        Vertices a0, b0;
        // Both lines are declared after the pool, so a pool still open at the end of the round
        // outlives them.
        SingleLine a = randomLine(random, a0);
        SingleLine b = randomLine(random, b0);
        // Closes the pool while a and b still hold their vertices. On even rounds the pointer is
        // null and nothing happens.
        if (random() % 3 == 0)
            pool.reset();
        // Taken before any move, because a is moved from below.
        const std::string aBytes = bytesOf(a), bBytes = bytesOf(b);

        SingleLine copied(a);
        expectVertices(copied, a0, where + " copy");
        EXPECT_EQ(bytesOf(copied), aBytes) << where;
        // The target already holds a's vertices, so the assignment has to replace a list that
        // often has another length.
        copied = b;
        expectVertices(copied, b0, where + " copy assigned");
        EXPECT_EQ(bytesOf(copied), bBytes) << where;
        const SingleLine& self = copied;
        copied = self;
        expectVertices(copied, b0, where + " self-assigned");

        SingleLine moved(std::move(copied));
        expectVertices(moved, b0, where + " moved");
        moved = std::move(a);
        expectVertices(moved, a0, where + " move assigned");
        EXPECT_EQ(bytesOf(moved), aBytes) << where;
        SingleLine& selfMoved = moved;
        // The vertices must survive a move onto itself, which std::vector does not promise.
        moved = std::move(selfMoved);
        expectVertices(moved, a0, where + " self-moved");

        // Until here moved holds a's content. Afterwards b holds it, which is why the edits below
        // change b and a0 together.
        moved.swap(b);
        expectVertices(moved, b0, where + " swapped");
        expectVertices(b, a0, where + " swapped back");
        EXPECT_EQ(bytesOf(b), aBytes) << where;
        EXPECT_EQ(bytesOf(moved), bBytes) << where;

        // Edits of a line keep the vertices std::vector edits keep.
        if (!a0.empty()) {
            // The position is below the size, so the insert is never at the end. The erase draws
            // from the grown list: with one vertex, it removes index 0 or 1 of two.
            const size_t at = random() % a0.size();
            const SingleLine::Vertex v = randomVertex(random);
            b.vertices.insert(b.vertices.begin() + at, v);
            a0.insert(a0.begin() + long(at), v);
            const size_t gone = random() % a0.size();
            b.vertices.erase(b.vertices.begin() + gone);
            a0.erase(a0.begin() + long(gone));
            expectVertices(b, a0, where + " edited");
        }
    }
}

TEST(LineStorage, ShapesOfNoneOneAndMoreLinesCopyAndMoveWhole)
{
    std::mt19937 random(31);
    for (int round = 0; round < 600; ++round) {
        const std::string where = "round " + std::to_string(round);
        auto pool = round % 2 ? std::make_unique<ListPoolScope>() : nullptr;
        MultiLine shape;
        std::vector<Vertices> firstForm;
        const size_t lines = random() % 4;
        for (size_t i = 0; i < lines; ++i) {
            Vertices vs;
            shape.lines.push_back(randomLine(random, vs));
            firstForm.push_back(vs);
        }
        shape.setLabel(1, std::string(size_t(random() % 20), 'l'));
        const std::string bytes = bytesOf(shape);
        if (random() % 3 == 0)
            pool.reset();
        // Checks both the vertices and the whole record against what was noted before any copy.
        auto expectShape = [&](const MultiLine& got, const std::string& what) {
            ASSERT_EQ(got.lines.size(), firstForm.size()) << where << what;
            for (size_t i = 0; i < firstForm.size(); ++i)
                expectVertices(got.lines[i], firstForm[i], where + what + " line " + std::to_string(i));
            EXPECT_EQ(bytesOf(got), bytes) << where << what;
        };
        MultiLine copy(shape);
        expectShape(copy, " copy");
        MultiLine other;
        // The target starts with zero to two lines and the shape has zero to three, so the
        // assignment has to grow, shrink or keep the list.
        other.lines.resize(random() % 3);
        other = shape;
        expectShape(other, " assigned");
        const MultiLine& self = other;
        other = self;
        expectShape(other, " self-assigned");

        // Only the list of lines leaves the copy, so handing it back must restore the full record.
        SingleLineList taken(std::move(copy.lines));
        EXPECT_TRUE(copy.lines.empty()) << where;
        copy.lines = std::move(taken);
        expectShape(copy, " moved back");
        SingleLineList held;
        const size_t heldLines = random() % 3;
        // The count tells the two lists apart after the first swap, unless the shape has just as
        // many lines. The second swap must bring both back.
        held.resize(heldLines);
        held.swap(copy.lines);
        EXPECT_EQ(copy.lines.size(), heldLines) << where;
        copy.lines.swap(held);
        expectShape(copy, " swapped twice");
        EXPECT_EQ(held.size(), heldLines) << where;
    }
}

}  // namespace
}  // namespace zel
