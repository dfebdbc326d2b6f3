// What the tables of one detail sheet say: the component records, the rebar and truss-bar rows
// and the embedded-part rows, with the manual-detailing formula of a bar. The same result record
// is attached to model objects, so a reverse model or a matched panel keeps its sheet's data.
// The archive forms of these records are in RecognitionArchive.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/PictureBytes.h"

namespace VORN {
class Image;
}

namespace zel {

class ArchiveWriter;
class Loader;
class SingleLine;
class TextElement;
class walkingReinforcement;

// A drawing text the recognition keeps (in a table or a drawing view): the text without
// surrounding blanks, the centre and extent of that trimmed text in plan coordinates, and the
// drawing's element (the sheet record names it DwgDraw_SingleSubPlate::textItem).
struct textItem {
    float x = 0, z = 0;                          // centre of the trimmed text
    std::array<float, 4> orientation{1, 0, 0, 0};  // w, x, y, z of the element
    float width = 0, height = 0;                 // along the element's own axes
    std::string text;                            // UTF-8, trimmed
    // The trimmed text with its inner blanks as drawn; a table's grid step strips them from text
    // only, so that words of one cell ("A80 3400") can still be told apart.
    std::string drawnText;
    float size = 0;                              // character height of the element
    TextElement* source = nullptr;               // owned by its text batch
    // Written by the drawing-view steps.
    bool flag = false;
    std::array<float, 3> point{0, 0, 0};
    uint64_t value = 0;
};

// A header word that matched a row, with its kind flags.
struct RowKeyword {
    std::string text;
    uint64_t kindFlags = 0;
};

// One component-information record. Texts are UTF-8.
struct PlateInfo {
    int32_t concreteGrade = 9;  // 0..8 into the concrete grades; 9 not read
    std::string number;
    std::vector<std::string> numbers;
    int32_t totalCount = 0;
    int32_t countPerFloor = 0;
    int32_t floorCount = 1;
    std::string floorText;
    std::string elevationText;
    // Eight consecutive values; the archive stores them by their bit patterns.
    float thickness = 0, castThickness = 0, length = 0, width = 0;
    float weight = 0, totalWeight = 0, volume = 0, totalVolume = 0;
    std::string remark;

    // Writes the component record. Raises LoaderError when the bytes are short; counts are bounded
    // by the bytes left.
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t version);
};

// A manual-detailing formula of one bar.
struct rebarRebuildInfo {
    struct Segment {
        int32_t lengthMm = 0;
        int32_t multiplierX100 = 0;
    };
    int32_t kind = 0;
    std::string name;  // bytes
    float multiD = 0;
    int32_t additionalLength = 0;  // mm
    int32_t diameterMm = 0;
    std::vector<int32_t> shapeCodes;
    std::vector<Segment> segments;

    // Bar length in metres: (diameter x multiD + additional + sum of multiplier x length / 100)
    // x 0.001. Example: diameter 10, multiD 6.25, additional 100, one segment (1000, 200) -> 2.1625.
    float formulaLength() const;
};

// One row of the rebar table or of the truss-bar table.
struct rebarInfo {
    rebarInfo();
    ~rebarInfo();
    rebarInfo(const rebarInfo&);
    rebarInfo& operator=(const rebarInfo&);

    int32_t kind = 0;  // 0 plain row, 2 row with a truss-reinforcement cell, 3 truss-bar row
    std::string mark;
    std::string name;
    std::string remark;
    std::string specText;
    float radius = 0;
    float radius2 = 0;
    float savedRadius = 0;
    float unitLength = 0;
    float savedLength = 0;
    float totalLength = 0;
    float unitWeight = 0;
    float savedUnitWeight = 0;
    float totalWeight = 0;
    int32_t grade = 4;  // 0..3, 4 none
    int32_t count = 0;
    int32_t serial = 0;
    std::shared_ptr<rebarRebuildInfo> rebuild;
    // The bar's picture (PNG or JPEG bytes); rows read from one picture share its bytes.
    PictureBytes sketchPng;
    float sketchWidth = 0, sketchHeight = 0;
    PictureBytes sketch2Png;
    float sketch2Width = 0, sketch2Height = 0;
    int32_t trussType = 0;  // index into the 16 truss types
    std::string trussSpec;  // bytes
    int32_t groupNo = -1;
    int32_t lengthSource = 0;
    std::string snapshot;
    std::array<float, 4> sketchBox{};
    std::vector<SingleLine> sketchLines;
    std::vector<std::shared_ptr<textItem>> sketchTexts;
    int32_t sketchIndex = -1;
    int32_t sketch2Index = -1;
    std::shared_ptr<VORN::Image> sketchImage;
    std::vector<RowKeyword> keywords;
    // The second value of the description followed "@": a spacing, never a second diameter.
    // Not stored; rows read from files count their second value as a diameter when it is small
    // enough for one.
    bool radius2IsSpacing = false;
    // The truss bar of a truss row, made on first use (trussBarOfSetting); never stored.
    std::shared_ptr<walkingReinforcement> trussBar;

    // Equal text: the flags are or-ed into that entry; otherwise a new entry.
    void addKeyword(const std::string& text, uint64_t kindFlags);
    // Reads a bar description ("12C10", "C8@200"): grade, count, radius and the second value.
    // Without a grade the text is kept in specText and grade becomes 4.
    void setSpecText(const std::string& text);
};

// One embedded-part row.
struct embedInfo {
    int32_t kind = 1;
    std::string name;
    std::string spec;
    std::string remark;
    int32_t count = 0;
    float rowHeight = 0, rowBottom = 0;  // not stored
    std::vector<RowKeyword> keywords;

    void addKeyword(const std::string& text, uint64_t kindFlags);
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t version);
};

// The recognition result of one sheet.
class TabPhaseResoult {
public:
    int32_t componentType = 0;  // 0 slab panel, 1 wall, 2 beam, 3 column, 4 stair flight
    std::shared_ptr<PlateInfo> plate;  // never empty in a made record
    std::vector<std::shared_ptr<PlateInfo>> morePlates;
    std::vector<std::shared_ptr<rebarInfo>> rebars;
    std::vector<std::shared_ptr<rebarInfo>> trusses;
    std::vector<std::shared_ptr<embedInfo>> embeds1;  // cable boxes
    std::vector<std::shared_ptr<embedInfo>> embeds2;  // water stops
    std::vector<std::shared_ptr<embedInfo>> embeds3;  // other parts
    std::vector<RowKeyword> headerLinks1, headerLinks2;  // not stored
    int64_t sheetKey = 0;  // not stored

    // The recognition-result record (saveResult / loadResult).
    void save(ArchiveWriter& writer) const;
    void load(Loader& loader, int32_t version);

    // Row types: 1 rebar, 2 truss, 3..5 the embedded-part groups. Inserts after the row at index
    // (embedded parts counted through the three groups); an index out of range appends.
    void insertTableRow(int32_t rowType, int32_t index);
    // False (nothing changed) for an index outside the list.
    bool deleteTableRow(int32_t rowType, int32_t index);
    size_t embedRowCount() const { return embeds1.size() + embeds2.size() + embeds3.size(); }
};

// Bar rows: the full form (project files) carries the snapshot, the short form (row blobs) leaves
// it out. From version 509 a row carries its formula; for 509 and 510 that formula's diameter is
// radius x 2000 rounded. Raise LoaderError on short or broken bytes.
void saveBarRow(ArchiveWriter& writer, const rebarInfo& row, bool fullForm = true);
void loadBarRow(Loader& loader, int32_t version, rebarInfo& row, bool fullForm = true);
// Formulas: the long form (inside bar rows) carries the segment lengths, the short form (formula
// blobs) only the multipliers. Up to version 512 stored multipliers are plain and are scaled by
// 100; up to 510 the diameter is not stored and keeps its value.
void saveFormula(ArchiveWriter& writer, const rebarRebuildInfo& formula, bool longForm = false);
void loadFormula(Loader& loader, int32_t version, rebarRebuildInfo& formula, bool longForm = false);

// A sketch label: n for a length of n mm ("1500", "10d5" -> 10), -n for n bar diameters ("10d");
// none for 0, for other characters than digits, "d", blanks, "." and "*" ("L=1500"), and for a
// number out of range.
std::optional<int32_t> readSketchLabel(std::string_view text);
// Rebuilds one row from its sketch: saved values, the length from the labels (when
// useSketchNumberAsLength and the table gave none), and for a rebar row the bar formula. True
// when a new formula was made.
bool rebuildBarFromSketch(rebarInfo& row, bool useSketchNumberAsLength);
// The row's second value is a second bar diameter: not a spacing, and at most 50 mm.
bool hasSecondDiameter(const rebarInfo& row);

std::shared_ptr<PlateInfo> makePlateInfo();
// A new result with a new component record.
std::shared_ptr<TabPhaseResoult> makeAttachedDataRecord();

// The truss bar of a truss row: none below 0.049 m; otherwise made once (path one point with the
// row's length, the row's designation or type) and kept in the row.
std::shared_ptr<walkingReinforcement> trussBarOfSetting(rebarInfo& row);

// Self-contained blobs outside the project file: a flag 0, the format version, then a bar row in
// short form or a formula in short form. The readers raise LoaderError on broken bytes.
std::string rowSnapshotBlob(const rebarInfo& row);
void loadRowSnapshotBlob(const std::string& bytes, rebarInfo& row);
std::string formulaBlob(const rebarRebuildInfo& formula);
void loadFormulaBlob(const std::string& bytes, rebarRebuildInfo& formula);

}  // namespace zel
