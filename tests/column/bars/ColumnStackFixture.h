// A building of stacked floors with precast columns on a shared column detail, for the bar steps.
#pragma once

#include <memory>
#include <string>

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel::testing {

// Gives a square of side 2 * half around the origin at y = 0; half = 0.3 makes the 0.6 by 0.6 plan
// of Z600. The corners run in order around the square, and closed supplies the last edge, so the
// first corner is not repeated.
inline MultiLine squareOutline(float half)
{
    MultiLine m;
    SingleLine line;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
    line.closed = true;
    m.lines.push_back(line);
    return m;
}

// Each test gets its own manager and undo stack, but the column details live in a library outside
// the object. The constructor fills that library and the destructor empties it, so details do not
// carry over between tests.
struct ColumnStack {
    ObjectManager manager;
    UndoStack undo;
    static constexpr float kStorey = 3.0f;
    // Body height. The remaining 3.0 - 2.4 = 0.6 of the storey is the floor zone that the vertical
    // bars must cross.
    static constexpr float kHeight = 2.4f;

    explicit ColumnStack(int floors = 3)
    {
        for (int i = 0; i < floors; ++i) manager.currentBuilding().addFloor(1);
        detail("Z600", 0.6f, 0.6f, 0.011f, 0.01f);
    }
    ~ColumnStack() { getPropertyLibrary(kPropertyColumnSection).clear(); }

    // A column detail: size, corner and side bar radii, two side bars per side.
    std::shared_ptr<Column2D_Data> detail(const std::string& name, float sx, float sy, float corner, float side)
    {
        // Asking for a known name returns the existing record, so a second call changes the detail
        // for every column that uses it.
        auto record = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate(name));
        record->size_x = sx;
        record->size_y = sy;
        record->rbRadius_Conner = corner;
        record->rbRadius_BSide = record->rbRadius_HSide = side;
        // The bar layout depends on the sizes and radii above, so it is worked out after them.
        record->relayout();
        return record;
    }

    // The index is not checked: i must be below the number of floors passed to the constructor.
    FloorLayer& floor(int i) { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(i)]); }
    BPCSearch& search(int i)
    {
        // Created on first use and then shared by all columns of the floor.
        if (!floor(i).search) floor(i).search = std::make_shared<BPCSearch>();
        return *floor(i).search;
    }

    // A column on the floor at plan (x, z) with the detail, its body height set, flags clear.
    std::shared_ptr<Column2> column(int floorIndex, float x, float z, const std::string& detailName = "Z600")
    {
        auto c = makeObject<Column2>();
        floor(floorIndex).addChild(c);
        floor(floorIndex).storeyHeight = kStorey;
        c->setPosition(VORN::Vector3(x, 0, z), false, false);
        c->setOutline(squareOutline(0.3f));
        auto result = search(floorIndex).createResult(1);
        // The detail name goes into the result before the column is linked to it, so that linking
        // already finds the name.
        result->columnSettingName = detailName;
        c->linkReference(result);
        c->thickness = kHeight;
        // Flags are cleared last, because the calls above may raise them. A test then sees just
        // the flags raised by the step it runs.
        c->setSixFlags(0);
        c->barLinkDirty = 0;
        return c;
    }

    // Runs step 1 (the vertical bars) of the column.
    static void verticalBars(Column2& c)
    {
        c.verticalBarsDirty = 1;
        c.generateVerticalBars();
    }
};

inline std::vector<std::shared_ptr<RebarData>> liveBars(RebarBatch* group)
{
    // The list is a snapshot holding shared pointers, so a test can keep it across a second run
    // and compare the bars by identity. A null batch gives an empty list.
    std::vector<std::shared_ptr<RebarData>> out;
    if (!group) return out;
    for (const auto& bar : group->copyRebarList(true))
        if (!bar->removed) out.push_back(bar);
    return out;
}

inline float barTop(const RebarData& bar)
{
    // Vertices are relative to the offset. The last vertex of the last line counts as the top, so
    // this suits bars drawn from the bottom up.
    return bar.offset.y + bar.shape.lines.back().vertices.back().y;
}

}  // namespace zel::testing
