// The beam plan-notation search of a floor: which notation directions the floor's plan was read
// in (kept in the floor record) and which of them are shown, and the beam settings records a
// recognition makes from the notation: the recognised records in the order they were made, and
// the beams that use each, from the grouping until the application thread stores them in the
// settings library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "recognition/NotationLabels.h"
#include "vorn/core/Vector2.h"

namespace zel {

class ArchiveWriter;
class BPCSearch;
class Beam2D_Data;
class FloorLayer;
class Loader;
class SearchResult;
class Shape3D;
class StrReferenceGraph;
class UniformSetting;

// The labels of one beam as the grouping reads them: each label is the records of its texts, in
// order, with the side of unplaced bars already resolved; leaderName is the name a leader handed
// to the beam (empty when none).
struct BeamLabels {
    std::shared_ptr<SearchResult> beam;
    std::vector<std::vector<std::shared_ptr<UniformSetting>>> labels;
    std::u16string leaderName;
};

// A notation text of a beam's labels as the side rule reads it: its record, plan anchor (x, z),
// reading direction and width estimate (longest line in characters times the line height).
struct PlacedNotationText {
    std::shared_ptr<UniformSetting> record;
    double x = 0, z = 0;
    double dirX = 1, dirZ = 0;
    double widthEstimate = 0;
};

// Decides which of a beam's texts with bars of unknown side holds the bottom bars, in the frame of
// the first such text's direction around the midpoint M of the beam's axis (a, b): a text beside
// M (along distance below its width) nearest to M along the beam, or with texts on both sides of
// the axis the one on the lower side; without such texts the lower-side text nearest to M along
// the beam. That text's bars move to the bottom, the others' to the top.
void placeUnplacedBars(const std::vector<PlacedNotationText>& texts, double ax, double az, double bx, double bz);

class BeamNotationSearch {
public:
    static constexpr uint32_t kShowX = 0x1;
    static constexpr uint32_t kShowY = 0x2;

    explicit BeamNotationSearch(FloorLayer* floor = nullptr) : floor(floor) {}

    // ---- Notation directions and display ----------------------------------------------------------
    // Writes both direction lists: per list a count, then x and z of each direction as floats.
    void saveDirections(ArchiveWriter& writer) const;
    // Reads both lists when the file has them (version 197 on); afterwards an empty X list
    // becomes [(1, 0)] and an empty Y list [(0, 1)]. Raises LoaderError when short.
    void loadDirections(Loader& loader, int32_t version);
    // Shows or hides the X notation; the floor's beam labels follow at their next refresh, and
    // with `refresh` the notation layers, texts and match shapes of the floor's drawing at once.
    void setShowX(bool show, bool refresh = false);
    // Shows or hides the Y notation, the floor's drawing following at once.
    void setShowY(bool show);
    bool showsX() const { return (displayFlags & kShowX) != 0; }
    bool showsY() const { return (displayFlags & kShowY) != 0; }

    FloorLayer* floor = nullptr;  // the owner; not owned
    // kShowX, kShowY; a new floor shows the X notation.
    uint32_t displayFlags = kShowX;
    // The reading directions (plan x, z) of the label groups of the last search; a floor without
    // saved directions starts from the axes.
    std::vector<VORN::Vector2> savedDirectionsX{VORN::Vector2(1, 0)};
    std::vector<VORN::Vector2> savedDirectionsY{VORN::Vector2(0, 1)};
    // The floor's search object (its beam labels follow the display); installed by the floor
    // layer.
    static inline BPCSearch* (*resultsOfFloor)(FloorLayer* floor) = nullptr;
    // The floor's reference drawing (null when it has none); installed by the floor layer.
    static inline StrReferenceGraph* (*drawingOfFloor)(FloorLayer* floor) = nullptr;

    // ---- The search ------------------------------------------------------------------------------
    // Channels: X beams, Y beams, column names.
    static constexpr int kChannelX = 0, kChannelY = 1, kChannelColumns = 2;
    // The texts (categories 1, 2, 3) and leader lines (layer categories 13, 14, 15) of the
    // drawing, copied for a later search. Reads the drawing only; call it on the application
    // thread, or on the thread that owns a drawing nobody shows yet.
    void takeSnapshot(const StrReferenceGraph& drawing);
    // The X and Y beam notation of the snapshot tied to the beams of the results, the saved
    // directions refilled, and the recognised records built; the beams' labels and colours are
    // marked for refresh. Changes only this search and the results (a floor's search runs it on
    // the worker that finished the floor's stages); the library is not touched.
    void searchBeams(BPCSearch& results, const GradeAliasMap& bars, const GradeAliasMap& stirrups);
    // The column names of the snapshot tied to the columns of the results, which take them as
    // their setting names.
    void searchColumnNames(BPCSearch& results);
    // Every column of the results takes the name of the first label tied to it (empty without).
    void nameColumns(BPCSearch& results);

    // ---- Display (application thread) ------------------------------------------------------------
    // Lays the notation texts of the drawing (categories 1, 2, 0, 3) onto the plan, 0.01 up.
    static void liftTexts(StrReferenceGraph& drawing);
    // Shows the notation layers and texts of the shown directions and draws what the last search
    // matched: label boxes with their leaders or their connector to the beam, and arrows.
    void refreshDisplay(StrReferenceGraph* drawing);
    // Multiplies the size of every beam-notation text (categories 1 and 2); factors of 0.001 or
    // less do nothing.
    static void scaleTexts(StrReferenceGraph* drawing, float factor);
    std::shared_ptr<Shape3D> leaderBoxShape, proximityBoxShape, connectorShape;

    struct ChannelSnapshot {
        std::vector<NotationTextSource> texts;
        std::vector<std::array<double, 4>> leaderSegments;
    };
    std::array<ChannelSnapshot, 3> snapshot;
    // Whether the snapshot holds beam notation texts of either direction. Without any a search
    // finds nothing and only clears the setting names the beams have (the beams of a floor read
    // from a GFC file take theirs from the file).
    bool hasBeamNotationTexts() const
    {
        return !snapshot[kChannelX].texts.empty() || !snapshot[kChannelY].texts.empty();
    }
    // Set by searchBeams until the records are stored.
    bool recordsPending = false;
    std::array<NotationChannel, 3> channels;
    GradeAliasMap barAliases;
    GradeAliasMap stirrupAliases;
    // The floor's range text ("3", "3-5") its record names start with; installed by the floor
    // layer.
    static inline std::string (*rangeTextOfFloor)(const FloorLayer* floor) = nullptr;

    // ---- Grouping -------------------------------------------------------------------------------
    // Makes the recognised records from the labels of the floor's beams and gives every beam with
    // labels a record: the labels of each name (richest first) make the base record and its
    // variants (KL1, KL1_2, ...); each beam starts from the record of its name (or borrows bar
    // values from records containing it), takes its own labels, and uses the first matching
    // record or a new one (UNDefindKL_1 for a beam without a name). Beams are taken in the order
    // given, so the suffixes are the same on every run. Ends with prefixFloorNames. Touches only
    // this search and the beams given.
    void buildBeamSettings(const std::vector<BeamLabels>& beams, const std::string& floorRangeText);

    // ---- Recognised records ---------------------------------------------------------------------
    // The record of exactly that name, empty when none.
    std::shared_ptr<Beam2D_Data> findRecognized(const std::string& name) const;
    // Position of the record of exactly that name, -1 when none.
    int recognizedIndex(const std::string& name) const;
    // The record of that name; created with the defaults and appended when missing.
    std::shared_ptr<Beam2D_Data> findOrAddRecognized(const std::string& name);
    // The records whose name contains the text, ASCII letters folded, in list order.
    std::vector<std::shared_ptr<Beam2D_Data>> findRecognizedContaining(const std::string& text) const;
    // A name no recognised record bears: the name without a trailing "_<digits>", then "_" and a
    // number from 1 (from 2 when a record of that stem exists): KL1 gives KL1_1 among no
    // records, KL1_2 when KL1 exists.
    std::string makeUniqueRecognizedName(const std::string& name) const;

    // The beam takes the record's name and is listed as one of its users.
    void assignBeam(const std::shared_ptr<Beam2D_Data>& record, const std::shared_ptr<SearchResult>& beam);
    // The beams listed for the record, in the order they were assigned.
    const std::vector<std::shared_ptr<SearchResult>>& beamsOf(const Beam2D_Data& record) const;
    // The imported notation (a GFC beam's) takes the record's name and is listed as its user.
    void assignItem(const std::shared_ptr<Beam2D_Data>& record, const std::shared_ptr<UniformSetting>& item);
    // The notations listed for the record, in the order they were assigned.
    const std::vector<std::shared_ptr<UniformSetting>>& itemsOf(const Beam2D_Data& record) const;
    // Puts the floor's range text and "F_" before the name of every record that beams or imported
    // notations use, and renames them: "KL1" on the floors 3-5 becomes "3-5F_KL1".
    void prefixFloorNames(const std::string& floorRangeText);
    // Forgets the records and their users.
    void clearRecognized();

    // In the order they were made; read it, add through findOrAddRecognized.
    std::vector<std::shared_ptr<Beam2D_Data>> recognized;

private:
    bool isUsed(const Beam2D_Data& record) const;
    void renameUsers(const Beam2D_Data& record);
    // The names of `recognized` (first position of each) and how many records bear each stem
    // (name without "_<digits>"), so that naming a floor's records takes no list scans; rebuilt
    // when the list was changed or renamed behind them.
    void indexRecognizedNames() const;
    const std::unordered_map<std::string, size_t>& recognizedNames() const;

    mutable std::unordered_map<std::string, size_t> positionOfName;
    mutable std::unordered_map<std::string, size_t> recordsOfStem;
    mutable size_t indexedCount = 0;

    std::map<const Beam2D_Data*, std::vector<std::shared_ptr<SearchResult>>> beamsOfRecord;
    std::map<const Beam2D_Data*, std::vector<std::shared_ptr<UniformSetting>>> itemsOfRecord;
};

// Before a new grouping: every beam of the floor's results that is not hidden loses its settings
// name (its labels and colour then show the missing setting).
void clearBeamSettingNames(BPCSearch& results);

// Application thread only. Every record that beams or imported notations use becomes a record of
// the beam settings library, marked as made by a search: it takes over a record an earlier search
// made of the same name stem (its name and place stay, its values become the new ones), else it
// goes in under a free library name (makeUniqueName: "3F_KL1" is stored as "3F_KL1_1", or
// "3F_KL1_2" when the library holds a record of that stem); its users take that name. Records are
// stored in the order they were made, so the names do not depend on addresses. Afterwards the
// search holds no records.
void storeRecognizedBeamSettings(BeamNotationSearch& search);

// Application thread only. The searches whose records are still pending store them. With purge,
// first, once for all of them, the library drops the records that searches made and no member
// uses any more (a search's stored records are used only by its results, which the use test does
// not see: a purge drops every record of the searches given here, so it belongs before all of a
// building's searches are stored, as after a load); records the user made stay. Null entries and
// searches with nothing pending are left alone. The searches that stored.
std::vector<BeamNotationSearch*> storePendingBeamSettings(const std::vector<BeamNotationSearch*>& searches,
                                                          bool purge);

}  // namespace zel
