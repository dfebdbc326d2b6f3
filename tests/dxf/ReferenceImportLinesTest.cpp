// Reference drawings imported with each converted line built where it stays, against the first
// form that built every line aside and moved it into its item: random drawings of every kind of
// geometry (one-vertex polylines and far solids that are dropped, arcs, bulges, nested inserts,
// texts), with and without a vertex budget cutting the conversion short, give the same drawing
// bit for bit. And the layer lists kept at hand and sized by a count ahead, with the split reusing
// its band boxes, against the first form looking every entity's layer up and measuring again:
// drawings large enough to be split, layers taken from the entities or from the top inserts. And
// the measure's second pass run only when the first left something out, against running it always.
// And the lines oriented on the floor plane as the conversion builds them, against walking them all
// again after the conversion. And the lines counted ahead for each layer by the layer name's table
// entry, against counting them by the name's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

void writeRandomDrawing(const std::string& path, std::mt19937& rng, int entities = 0, bool farLines = false)
{
    auto coordinate = [&] { return double(int(rng() % 200001) - 100000) / 7.0; };
    auto layer = [&] { return "L" + std::to_string(rng() % 6); };
    DXF_IO w;
    ASSERT_TRUE(w.newDocument(path, false));
    auto polyline = [&](const std::string& on) {
        auto* p = new DRW_LWPolyline;
        p->layer = on;
        const int n = 1 + int(rng() % 6);
        for (int k = 0; k < n; ++k)
            p->addVertex(DRW_Vertex2D(coordinate(), coordinate(), rng() % 2 ? 0.0 : double(int(rng() % 401) - 200) / 100));
        p->flags = int(rng() % 2);
        w.addEntity(p);
    };
    auto geometry = [&](const std::string& on) {
        switch (rng() % 7) {
        case 0:
            w.addLine(DRW_Coord(coordinate(), coordinate(), 0), DRW_Coord(coordinate(), coordinate(), 0), on, "BYLAYER",
                      256);
            break;
        case 1:
            w.addArc(DRW_Coord(coordinate(), coordinate(), 0), 1 + double(rng() % 5000), double(rng() % 360),
                     double(rng() % 360), on, "BYLAYER", 256);
            break;
        case 2:
            w.addCircle(DRW_Coord(coordinate(), coordinate(), 0), 1 + double(rng() % 5000), on, "BYLAYER", 256);
            break;
        case 3:
            if (DRW_Ellipse* e = w.addEllipse(DRW_Coord(coordinate(), coordinate(), 0),
                                              DRW_Coord(1 + double(rng() % 3000), double(rng() % 300), 0),
                                              0.1 + double(rng() % 9) / 10, on, "BYLAYER")) {
                e->staparam = double(rng() % 628) / 100;
                e->endparam = double(rng() % 628) / 100;
            }
            break;
        case 4: {
            auto* s = new DRW_Solid;
            s->layer = on;
            // Some lie far enough out to be dropped.
            s->basePoint = DRW_Coord(rng() % 4 == 0 ? 600000 : coordinate(), coordinate(), 0);
            s->secPoint = DRW_Coord(coordinate(), coordinate(), 0);
            s->thirdPoint = DRW_Coord(coordinate(), coordinate(), 0);
            s->fourPoint = DRW_Coord(coordinate(), coordinate(), 0);
            w.addEntity(s);
            break;
        }
        default:
            polyline(on);
            break;
        }
    };
    {
        auto inner = w.beginBlock("INNER", Vector3(10, 20, 0), "0", false);
        for (int k = 0; k < 5; ++k)
            geometry(layer());
    }
    {
        auto outer = w.beginBlock("OUTER", Vector3(0, 0, 0), "0", false);
        for (int k = 0; k < 4; ++k)
            geometry(layer());
        w.addInsert(Vector3(float(coordinate()), float(coordinate()), 0), layer(), "INNER", 0.5f, 30, Vector3(0, 0, 1));
    }
    // entities: 0 for a random count, below 0 for none.
    const int count = entities > 0 ? entities : entities < 0 ? 0 : 150 + int(rng() % 150);
    for (int k = 0; k < count; ++k) {
        const unsigned kind = rng() % 10;
        if (kind == 0)
            w.addInsert(Vector3(float(coordinate()), float(coordinate()), 0), layer(), rng() % 2 ? "OUTER" : "INNER",
                        float(1 + rng() % 3), float(rng() % 360), Vector3(0, 0, 1));
        else if (kind == 1)
            w.addText("T" + std::to_string(k), Vector3(float(coordinate()), float(coordinate()), 0),
                      float(100 + rng() % 300), layer(), 256, 0.7f);
        else
            geometry(layer());
    }
    // Lines past the measure's range, some of them with their first point inside it.
    if (farLines)
        for (int k = 0; k < 3; ++k)
            w.addLine(DRW_Coord(coordinate(), coordinate(), 0), DRW_Coord(9.5e10, coordinate(), 0), layer(), "BYLAYER", 256);
    ASSERT_TRUE(w.save());
}

uint32_t bitsOf(float f)
{
    return std::bit_cast<uint32_t>(f);
}

void expectSameLine(SingleLine& a, SingleLine& b, const std::string& where)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << where;
    EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(SingleLine::Vertex)), 0)
        << where;
    EXPECT_EQ(a.closed, b.closed) << where;
    EXPECT_EQ(a.isCircle, b.isCircle) << where;
    EXPECT_EQ(a.arcMode, b.arcMode) << where;
    EXPECT_EQ(a.displayFlags, b.displayFlags) << where;
    EXPECT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.refName, b.refName) << where;
    EXPECT_EQ(std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation), 0) << where;
    EXPECT_EQ(std::memcmp(&a.centre, &b.centre, sizeof a.centre), 0) << where;
    EXPECT_EQ(a.cacheStale.load(), b.cacheStale.load()) << where;
    EXPECT_EQ(bitsOf(a.measureLength()), bitsOf(b.measureLength())) << where;
    for (int segments : {24, 6}) {
        const auto pa = a.getTessellatedPoints(segments), pb = b.getTessellatedPoints(segments);
        ASSERT_EQ(pa.size(), pb.size()) << where;
        EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(Vector3)), 0) << where;
    }
}

void expectSameDrawing(StrReferenceGraph& a, StrReferenceGraph& b, const std::string& where)
{
    ASSERT_EQ(a.entityLayerMap.size(), b.entityLayerMap.size()) << where;
    for (auto ia = a.entityLayerMap.begin(), ib = b.entityLayerMap.begin(); ia != a.entityLayerMap.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first) << where;
        ASSERT_EQ(ia->second.size(), ib->second.size()) << where << " " << ia->first;
        for (size_t k = 0; k < ia->second.size(); ++k) {
            auto* sa = dynamic_cast<Shape3D*>(ia->second[k].get());
            auto* sb = dynamic_cast<Shape3D*>(ib->second[k].get());
            ASSERT_TRUE(sa && sb && sa->outline && sb->outline) << where;
            ASSERT_EQ(sa->outline->lines.size(), sb->outline->lines.size()) << where << " " << ia->first;
            for (size_t j = 0; j < sa->outline->lines.size(); ++j)
                expectSameLine(sa->outline->lines[j], sb->outline->lines[j],
                               where + " " + ia->first + " item " + std::to_string(k) + " line " + std::to_string(j));
        }
    }
    ASSERT_EQ(a.textLayerMap.size(), b.textLayerMap.size()) << where;
    for (auto ia = a.textLayerMap.begin(), ib = b.textLayerMap.begin(); ia != a.textLayerMap.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first) << where;
        ASSERT_EQ(ia->second.size(), ib->second.size()) << where;
        for (size_t k = 0; k < ia->second.size(); ++k) {
            const auto ta = ia->second[k]->snapshot(), tb = ib->second[k]->snapshot();
            ASSERT_EQ(ta.size(), tb.size()) << where;
            for (size_t j = 0; j < ta.size(); ++j) {
                EXPECT_EQ(ta[j]->text.asUTF8(), tb[j]->text.asUTF8()) << where;
                EXPECT_EQ(std::memcmp(&ta[j]->position, &tb[j]->position, sizeof(Vector3)), 0) << where;
            }
        }
    }
}

// Imports the drawing with the importer and with its first form on one vertex budget (the first
// form's switches set by the caller) and checks that both converted as much; the drawings are
// left in a and b.
void importWithBothForms(DXF_IO& importer, DXF_IO& firstForm, const std::string& path, bool layerFromInsert,
                         size_t budget, StrReferenceGraph& a, StrReferenceGraph& b, const std::string& where)
{
    importer.convertedVertexBudget = firstForm.convertedVertexBudget = budget;
    ASSERT_TRUE(importer.importDrawing(layerFromInsert, a, &path)) << where;
    ASSERT_TRUE(firstForm.importDrawing(layerFromInsert, b, &path)) << where;
    EXPECT_EQ(importer.convertedVertices, firstForm.convertedVertices) << where;
    EXPECT_EQ(importer.conversionCutShort, firstForm.conversionCutShort) << where;
}

TEST(ReferenceImportLines, BuiltInPlaceMatchesBuiltAside)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    std::mt19937 rng(63);
    for (int round = 0; round < 12; ++round) {
        const std::string path = (dir.path() / ("plan" + std::to_string(round) + ".dxf")).string();
        writeRandomDrawing(path, rng);
        // Every third drawing is cut short by a small vertex budget.
        const size_t budget = round % 3 == 2 ? 100 + rng() % 400 : DXF_IO::kConvertedVertexBudget;
        DXF_IO inPlace, aside;
        aside.linesBuiltAside = true;
        StrReferenceGraph a, b;
        const std::string where = "round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(importWithBothForms(inPlace, aside, path, false, budget, a, b, where));
        if (round % 3 == 2)
            EXPECT_TRUE(inPlace.conversionCutShort) << where;
        EXPECT_FALSE(a.entityLayerMap.empty()) << where;
        expectSameDrawing(a, b, where);
    }
}

TEST(ReferenceImportLines, LayerListsAtHandMatchLookingEachEntityUp)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    std::mt19937 rng(6301);
    for (int round = 0; round < 8; ++round) {
        const std::string path = (dir.path() / ("plan" + std::to_string(round) + ".dxf")).string();
        // Every other drawing holds over 5,000 edges a layer: its items are split into pieces.
        writeRandomDrawing(path, rng, round % 2 ? 9000 + int(rng() % 3000) : 0, round % 3 == 1);
        const bool layerFromInsert = round % 4 >= 2;
        const size_t budget = round == 6 ? 300 : DXF_IO::kConvertedVertexBudget;
        DXF_IO atHand, eachEntity;
        eachEntity.layersLookedUpEachEntity = true;
        eachEntity.linesBuiltAside = true;
        eachEntity.extentsMeasuredTwice = true;
        StrReferenceGraph a, b;
        const std::string where = "round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(importWithBothForms(atHand, eachEntity, path, layerFromInsert, budget, a, b, where));
        if (round == 6)
            EXPECT_TRUE(atHand.conversionCutShort) << where;
        EXPECT_EQ(atHand.pointCount, eachEntity.pointCount) << where;
        EXPECT_EQ(std::memcmp(atHand.pointSum, eachEntity.pointSum, sizeof atHand.pointSum), 0) << where;
        EXPECT_EQ(std::memcmp(atHand.extentsMin, eachEntity.extentsMin, sizeof atHand.extentsMin), 0) << where;
        EXPECT_EQ(std::memcmp(atHand.extentsMax, eachEntity.extentsMax, sizeof atHand.extentsMax), 0) << where;
        EXPECT_EQ(atHand.skippedEntities.size(), eachEntity.skippedEntities.size()) << where;
        if (round % 3 == 1)
            EXPECT_FALSE(atHand.skippedEntities.empty()) << where << ": no line was left out";
        if (round % 2) {
            size_t items = 0;
            for (const auto& [layer, list] : a.entityLayerMap)
                items += list.size();
            EXPECT_GT(items, a.entityLayerMap.size()) << where << ": nothing was split";
        }
        expectSameDrawing(a, b, where);
    }
}

TEST(ReferenceImportLines, LinesOrientedWhenBuiltMatchWalkingThemAgain)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    std::mt19937 rng(6302);
    for (int round = 0; round < 6; ++round) {
        const std::string path = (dir.path() / ("plan" + std::to_string(round) + ".dxf")).string();
        // Every other drawing is large enough to be split; one is cut short by the vertex budget.
        writeRandomDrawing(path, rng, round % 2 ? 9000 + int(rng() % 3000) : 0);
        const bool layerFromInsert = round % 4 >= 2;
        const size_t budget = round == 4 ? 300 : DXF_IO::kConvertedVertexBudget;
        DXF_IO whenBuilt, walked;
        walked.linesFlattenedAfterwards = true;
        StrReferenceGraph a, b;
        const std::string where = "round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(importWithBothForms(whenBuilt, walked, path, layerFromInsert, budget, a, b, where));
        if (round == 4)
            EXPECT_TRUE(whenBuilt.conversionCutShort) << where;
        // The drawings hold lines with arcs, whose orientation the two forms set at different times.
        size_t withArcs = 0;
        for (const auto& [layer, list] : a.entityLayerMap)
            for (const auto& item : list)
                if (auto* shape = dynamic_cast<Shape3D*>(item.get()); shape && shape->outline)
                    for (const SingleLine& line : shape->outline->lines)
                        withArcs += line.hasArcEdges();
        EXPECT_GT(withArcs, 0u) << where;
        expectSameDrawing(a, b, where);
    }
}

TEST(ReferenceImportLines, LayerLinesCountedByEntryMatchCountingByText)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    std::mt19937 rng(6303);
    for (int round = 0; round < 10; ++round) {
        const std::string path = (dir.path() / ("plan" + std::to_string(round) + ".dxf")).string();
        // An empty drawing (the blocks alone), one entity, then drawings of every size.
        writeRandomDrawing(path, rng, round == 0 ? -1 : round == 1 ? 1 : 100 + int(rng() % 3000));
        DXF_IO reader;
        StrReferenceGraph drawing;
        const std::string where = "round " + std::to_string(round);
        ASSERT_TRUE(reader.importDrawing(false, drawing, &path)) << where;
        ASSERT_TRUE(reader.importData) << where;
        std::vector<dx_ifaceBlock*> blocks(reader.importData->blocks.begin(), reader.importData->blocks.end());
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });
        const auto& modelSpace = reader.importData->modelSpace->entities;
        for (bool layerFromInsert : {false, true}) {
            const std::map<std::string, size_t> expected =
                countImportLayerLinesFirstForm(modelSpace, blocks, layerFromInsert);
            std::map<std::string, size_t> counted;
            for (const auto& [layer, n] : countImportLayerLines(modelSpace, blocks, layerFromInsert))
                EXPECT_TRUE(counted.emplace(*layer, n).second) << where << ": " << *layer << " counted twice";
            EXPECT_EQ(counted, expected) << where << (layerFromInsert ? " (layers of the inserts)" : "");
            if (round >= 2) {
                EXPECT_FALSE(expected.empty()) << where;
            }
        }
    }
}

}  // namespace
}  // namespace zel
