// One detail sheet that a recognition run found in a floor's reference drawing (or that a
// component-list import made): where it lies, what its tables say, and the reverse model built
// from it. Owned by the floor's ParmTabSearchProssor through a raw pointer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reverse/SearchParams.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class Loader;
class StrReferenceGraph;

// Left, top, right, bottom (minX, maxZ, maxX, minZ) in drawing coordinates.
using SheetRect = std::array<float, 4>;

// A table found on a sheet; the table steps fill it.
struct SheetTable {
    SheetRect rect{};
    int32_t kind = 0;
};

// A drawing view of a sheet; the view steps fill it.
struct SheetView {
    SheetRect rect{};
    int32_t kind = 0;
};

class DwgDraw_SingleSubPlate {
public:
    using textItem = zel::textItem;

    // A table cell; the table steps fill it.
    struct tabItem {
        SheetRect rect{};
        std::string text;
    };

    // One bar recognised in a drawing view.
    struct rebarData2D {
        std::vector<std::array<float, 2>> points;
        std::vector<VORN::Vector3> points3D;
        float halfSpacing = 0;
        uint32_t startEnd = 1;  // 1 straight, 3 hook at 90 degrees, 4 hook at 45 degrees
        uint32_t endEnd = 1;
        float factor = 5.0f;
        std::array<float, 2> startPoint{}, endPoint{};
        float length1 = 0, length2 = 0;
        std::array<float, 2> startDir{}, endDir{};
        float rowUnitLength = 0;
        bool discarded = false;

        // Turns the bar end for end; twice gives the same record back.
        void reverse();
        bool operator==(const rebarData2D&) const = default;
    };

    // A frame line of the cluster that produced the sheet.
    struct FrameLine {
        std::array<float, 2> a{}, b{};
    };

    // Takes the next running id (safe on any thread); the caller attaches a result.
    DwgDraw_SingleSubPlate();
    ~DwgDraw_SingleSubPlate();
    DwgDraw_SingleSubPlate(const DwgDraw_SingleSubPlate&) = delete;
    DwgDraw_SingleSubPlate& operator=(const DwgDraw_SingleSubPlate&) = delete;

    // The sheet record of the archive. load raises LoaderError on short or broken bytes; a sheet
    // without result gets a fresh one first.
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t version);

    int32_t runningId = 0;
    int32_t storedId = 0;
    uint64_t uniqueId = 0;
    std::shared_ptr<TabPhaseResoult> result;
    std::shared_ptr<BaseObject> revModel;
    std::shared_ptr<StrReferenceGraph> sheetGraph;
    std::shared_ptr<BaseObject> matchedObject;
    uint64_t flags = 0;
    uint64_t flags2 = 0;
    SheetRect frameRect{};
    SheetRect slotRect{};
    SheetRect nameRect{};
    VORN::Vector3 revModelPosition;
    VORN::Quaternion revModelOrientation = VORN::Quaternion::IDENTITY;
    DwgDraw_SingleSubPlate* sourceSheet = nullptr;  // not owned
    std::vector<SheetTable> tables;
    std::vector<SheetView> views;
    std::vector<FrameLine> frameLines;
    const std::vector<SearchParams::KeywordRule>* keywordRules = nullptr;  // the run's links, not owned
    int32_t rebarGradeOverride = 4;
};

// A new sheet record with the next running id, no result and the identity orientation.
DwgDraw_SingleSubPlate* newDrawingRecord();

}  // namespace zel
