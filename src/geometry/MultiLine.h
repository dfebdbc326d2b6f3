// The shape container of the model: an ordered list of SingleLine polylines (by convention line 0
// is the outer outline, the others holes or auxiliary lines) with a current line for incremental
// drawing, change listeners, free labels, two references into the settings libraries and the
// render buffers built from the lines.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/SingleLine.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/FastArray.h"

namespace zel {

class ArchiveWriter;
class Loader;
class DiryRenderDataListener;
class propertyBase;
struct RecordMergeContext;

class MultiLine {
public:
    // First point of a line in the line-point buffer and the line's display code.
    struct LineStart {
        int32_t firstPoint = 0;
        int32_t displayCode = 0;
        bool operator==(const LineStart&) const = default;
    };

    MultiLine();
    // Copies everything; the render buffers are shared and the listener list copied.
    MultiLine(const MultiLine& other);
    ~MultiLine();
    // Lines and labels only (the references, buffers and listeners stay); notifies.
    MultiLine& operator=(const MultiLine& other);
    void assign(const MultiLine& other) { *this = other; }

    // ---- editing (each notifies the listeners after its change) ------------------------------
    // Extends the current line, starting a new one when none is current.
    void addPoint(const VORN::Vector3& position, float arcValue = 0);
    // The points appended to the current line (started as addPoint starts it) with arc value 0,
    // its vertex list sized once and the listeners told once.
    void addPoints(std::initializer_list<VORN::Vector3> positions);
    void addLine(const SingleLine& line);
    void closeCurrentLine(bool close);
    void setLine(const SingleLine& line, int index);
    // Erases the listed lines above 0 and below the count (line 0 stays); notifies once per
    // listed index, valid or not.
    void removeLines(const std::vector<int32_t>& indices);
    void clear();

    // ---- measures ----------------------------------------------------------------------------
    // Extremes over the vertices of all kind-0 lines; max = -FLT_MAX and min = +FLT_MAX when
    // there are no lines or line 0 is empty.
    void getBounds(VORN::Vector3& max, VORN::Vector3& min) const;
    // Area of line 0, minus the further lines unless outerOnly (with filterSmall only those at
    // least 0.3 wide in X or Z).
    float getArea(bool outerOnly, bool filterSmall);
    // The three areas getArea gives, each line measured once: outer (outerOnly), net (all further
    // lines taken off) and netLarge (filterSmall). Equal to the getArea calls bit for bit.
    struct Areas {
        float outer = 0, net = 0, netLarge = 0;
    };
    Areas getAreas();
    // Sets the arc densities for a view of that size; notifies and returns true when one changed.
    bool updateArcSegmentCounts(float referenceSize);
    // Joins lines whose ends meet within 5e-5 into longer lines.
    void joinLines();
    // Marks exactly the listed lines with the mask bits; false when they already were.
    bool setLineMarks(const std::vector<int32_t>& indices, uint32_t mask);

    // ---- listeners ---------------------------------------------------------------------------
    void addListener(DiryRenderDataListener* listener);
    void removeListener(DiryRenderDataListener* listener);
    void notifyListeners() const;

    // ---- record ------------------------------------------------------------------------------
    void save(ArchiveWriter& writer) const;
    // Raises LoaderError on damaged data; lines read before the fault stay.
    void load(Loader& loader, int32_t version, const RecordMergeContext& merge);

    // ---- render buffers and labels ------------------------------------------------------------
    // Render buffers (built by buildLineBuffers / buildFillBuffers); copies share the arrays.
    struct RenderBuffers {
        std::shared_ptr<VORN::FastArray<VORN::Vector3>> linePoints;
        std::shared_ptr<VORN::FastArray<int32_t>> lineIndices;
        std::shared_ptr<VORN::FastArray<VORN::Vector3>> fillPoints;
        std::shared_ptr<VORN::FastArray<VORN::Vector3>> fillNormal;
        std::shared_ptr<VORN::FastArray<int32_t>> fillIndices;
        std::shared_ptr<VORN::FastArray<float>> fillAttributes;
        VORN::FastArray<LineStart> lineStarts;
        VORN::FastArray<int32_t> lineIndexStarts;
    };
    // The buffers; all empty while none were built. Reading makes nothing.
    const RenderBuffers& buffers() const;
    // The buffers for writing, made when there are none yet.
    RenderBuffers& editBuffers();

    // Free label 1 to 4 (another number: label 1); empty while never set. Reading makes nothing.
    const std::string& label(int which) const;
    // The label for writing; makes the labels when there are none yet.
    std::string& editLabel(int which);
    // Sets the label; an empty text on a shape without labels makes none.
    void setLabel(int which, std::string text);
    bool hasLabels() const { return labels_ != nullptr; }

    // ---- data --------------------------------------------------------------------------------
    VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
    float fillArea = 0;
    int32_t currentLine = -1;
    SingleLineList lines;
    std::shared_ptr<propertyBase> cableBox;
    std::shared_ptr<propertyBase> waterStop;

    std::vector<DiryRenderDataListener*> listeners;

private:
    // Most shapes (a bar's lines, a read outline) never carry labels or build buffers: both are
    // kept in blocks of their own, made on the first write.
    using Labels = std::array<std::string, 4>;
    Labels& editLabels();
    std::unique_ptr<RenderBuffers> buffers_;
    std::unique_ptr<Labels> labels_;
};

// Mirrors lines in z (z = -z); reverseOrder reverses the list, reverseEach each line keeping
// edge data with its edge. Owners mirror shapes with (false, true), which keeps their winding.
void mirrorLines(SingleLineList& lines, bool reverseOrder, bool reverseEach);

// Sorted sets of picked line indices: both return whether the set's size changed.
bool addIndices(std::vector<int32_t>& set, const std::vector<int32_t>& more);
bool removeIndices(std::vector<int32_t>& set, const std::vector<int32_t>& those);

}  // namespace zel
