// The slab panel rows of the statistics workbook: the group rows of the statistics and accessory
// sheets, the truss-bar rows, the bar cut rows with their sketch pictures and the lifting-point
// bar rows, and a panel's block of the batching list. The sheets, titles, headers, widths and
// the merges of group rows belong to the caller; the rows only read the model. Every writer works
// on both book kinds (.xlsx and .xls).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rebar/BarLineRecords.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class BaseObject;
class ComponentNumbering;
class FloorLayer;
class RebarData;
class subPlate;
struct ExportDxfParm;
struct SketchImageSet;

// A group of identical panels: indices of records of the numbering, never empty; the first
// record's panel stands for the group.
using PanelGroup = std::vector<uint32_t>;

// The model object of a numbering record (the panel), null when the record has none.
BaseObject* numberingRecordObject(const ComponentNumbering& numbering, uint32_t record);

// Appends the distinct qualified names (without separators) of the group's members, ordered by
// their number (objectNumber: a name that is no positive whole number counts -2), joined by "\n".
// Example: members 12, 3, A, 3 give "A\n3\n12".
void joinGroupMemberNames(std::string& out, const ComponentNumbering& numbering, const PanelGroup& group);

// Columns 0-15 of a group's row of the statistics sheet "叠合板" at that row. With grouped set the
// names are those of the group and the count is storeys x group size; without, the panel alone,
// counted once. The hole options come from the export's options (both off without them). Sizes
// come from the first record's values; a size the numbering lacks leaves its cell empty.
// One block's area (m2), volume (m3), bar and truss weights (kg) and weight (t) of the statistics
// sheet, and the number of blocks.
struct SlabBlockValues {
    float area = 0, volume = 0, bars = 0, truss = 0, tonnes = 0;
};
// Columns F-J of the row as numbers shown with two or three decimals, K the count, and L-P the
// totals: formulas of the count times the block's values, or the given totals as numbers.
void writeSlabStatisticsValues(xl::Sheet& sheet, int row, const SlabBlockValues& block, int count, xl::Format* format,
                               const SlabBlockValues* totals = nullptr);
void writeSlabStatisticsRow(subPlate& panel, xl::Sheet& sheet, int row, const ComponentNumbering& numbering,
                            const PanelGroup& group, int serial, int storeys, xl::Format* format,
                            xl::Format* nameFormat, bool grouped, const ExportDxfParm* options = nullptr);

// Columns 0, 1, 3, 5 and 7 of a group's row of the accessory sheet "叠合板附属构件": the cable
// boxes of one panel (lines of kind 3 in its outline), the count and the boxes of the count.
void writeSlabAccessoryRow(subPlate& panel, xl::Sheet& sheet, int row, const ComponentNumbering& numbering,
                           const PanelGroup& group, int serial, int storeys, xl::Format* format,
                           xl::Format* nameFormat, bool grouped);

// Columns 0-6 of one row of the truss-bar sheet for a group of identical truss lines; nothing
// when the group is empty or its first truss bar absent.
void writeSlabTrussBarRow(xl::Sheet& sheet, int row, const std::vector<TrussLinePair>& group, int serial,
                          int storeys, xl::Format* format);
// The order of truss-line groups on the truss-bar sheet: girder name (bytes), then the
// first line's length.
bool lessTrussBarEntry(const std::vector<TrussLinePair>& a, const std::vector<TrussLinePair>& b);

// One distinct bar line of a floor's slab panels.
struct SlabBarCutRecord {
    std::shared_ptr<RebarData> bar;
    int32_t line = 0;
    int32_t gradeIndex = 2;
    int32_t seismic = 2;  // 2: not a seismic bar
    int32_t count = 0;
    int32_t side = 0;
};
// The distinct bar lines of the live panels of the floor's prefabricated slab regions, in the
// order first met: per panel its X and Z bottom bars, column bars, opening bars along X and Z
// (side 0), lifting-ring bars (when its settings place hand rings) and lifting-point bars
// (side 1), region bars (side 0). Identical lines (same radius, grade and segments) count into
// the first record.
std::vector<SlabBarCutRecord> collectSlabBarCutRecords(const FloorLayer& floor);
// The same over several floors in their order, identical lines of all floors counted into the
// first record.
std::vector<SlabBarCutRecord> collectSlabBarCutRecords(const std::vector<FloorLayer*>& floors);
// The same with the floors read on up to `threads` threads (the calling one included), in runs
// of floors: the same records for every count. The form above uses a few threads for several
// floors.
// The bars must not change while they are read (an export's tables): each bar's lines are read
// under its lock, but fetched a few bars ahead of their turn outside it. The key of a bar of one
// straight line is kept in its group (RebarBatch::keptCutKeys) by the bar's change count, and a
// later collection counts the bar from it while the bar shows that count.
std::vector<SlabBarCutRecord> collectSlabBarCutRecords(const std::vector<FloorLayer*>& floors, int threads);
// The same through a map of BarLineIdentity values, one identity and one lock per line, as the
// records were first collected (the oracle of the table-of-runs collection above).
std::vector<SlabBarCutRecord> collectSlabBarCutRecordsByIdentityMap(const std::vector<FloorLayer*>& floors);

// Sketch pictures of one book: each sketch encoded once, by its key.
struct SlabSketchPictures {
    struct Entry {
        std::string png;
        float width = 0, height = 0;
        int picture = -1;  // the picture's id in the book once placed
    };
    // The entry of the key, encoded on first use; an entry without bytes when the cache has no
    // image of that key (or no cache is given).
    Entry& entry(const SketchImageSet* cache, int32_t key);
    // Encodes the sketches of the keys that have no entry yet (-1 and repeats aside) on the
    // program's worker pool while the calling thread waits, each into an entry of the same bytes
    // and size as entry would give it, so that the rows that follow find them ready; the book is
    // the same as when each is encoded on first use. Without a pool or for fewer than two such
    // keys it leaves them to entry; so it does a sketch whose encoding fails, and entry meets the
    // failure where the rows always met it. The cache's images are only read. For the thread
    // that writes the book (the application thread), never a worker of the pool: it waits for
    // them.
    void encodeAhead(const SketchImageSet* cache, const std::vector<int32_t>& keys);
    std::map<int32_t, Entry> entries;
    int encoded = 0;  // sketches encoded so far
};

// Places the sketch of the key in the row's picture column (row height W x h / w less the
// margin, kept within [default row, 409]); nothing for key -1, a sketch the cache lacks or bytes
// the book refuses. True when a picture was placed.
bool placeSlabSketch(xl::Book& book, xl::Sheet& sheet, int row, int column, int32_t key, double margin,
                     const SketchImageSet* cache, SlabSketchPictures& pictures, xl::Format* format);

// One row of the bar cut sheet "钢筋下料统计表" for the record; row advances by one, the serial
// is the caller's to raise.
void writeSlabBarCutRow(xl::Sheet& sheet, const SlabBarCutRecord& record, int& row, int serial, int storeys,
                        xl::Format* format, xl::Format* nameFormat, xl::Book& book, const SketchImageSet* cache,
                        SlabSketchPictures& pictures);
// A straight lifting-point bar from the origin to (length, 0, 0) of the radius, without owner.
std::shared_ptr<RebarData> makeLiftingPointBar(float length, float radius);
// The rows of the floor's lifting-point bars (two per truss line of the panels of each slab
// region, length and radius from the region's settings), one per group of identical bars; row
// and serial advance per row. The storey count is not applied.
void writeLiftingPointBarCutRows(xl::Sheet& sheet, const FloorLayer& floor, int& row, int& serial,
                                 xl::Format* format, xl::Book& book, const SketchImageSet* cache,
                                 SlabSketchPictures& pictures);

// The panel's block of the batching list "构件配料单": the lifting-point bars, truss lines, cable
// boxes (box, lock nut, plug), water stops and bars, one numbered row each, columns 1-3 merged
// over the rows written when there are two or more. Row and serial advance past the rows written.
void writeSlabBatchingRows(subPlate& panel, xl::Sheet& sheet, int& row, int& serial, int storeys, xl::Format* format);

// The panel's block of the rebar detail sheet "钢筋明细表(选择单构件输入构件)": a title row
// (project name, panel name, storey count, bar weight), the header row and one row per bar: the
// lifting-point bars (when the panel has truss lines), the top chord, web bar and bottom chord of
// each truss-line item and the bar items, one panel's figures beside those of all storeys. A
// line index of -1 stands for the whole bar (its lines summed, the picture of its first line).
// Leaves row after the block.
void writeSlabRebarDetailList(subPlate& panel, xl::Sheet& sheet, int& row, int storeys,
                              const std::string& storeyText, xl::Format* format, xl::Format* wrapFormat,
                              xl::Book& book, const SketchImageSet* cache, SlabSketchPictures& pictures,
                              const std::string& projectName, const BarLineOptions* options = nullptr);

}  // namespace zel
