// The Shanghai prefabrication-rate calculator: four tables of weights and coefficients (their
// numbers are the captions of the table windows) and five result rows with their total, taken
// off the recognised members, 2D walls and slab regions of the current building by one of three
// methods. A coefficient or weight whose caption holds no number is missing: the rows that need
// it show "—" and the console names the table, so no value is ever made up. Shown only inside
// the calculator chooser's list; its toggles and texts are kept in the object manager's Shanghai
// record. Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class FloorLayer;
class SearchResult;
struct BuildingRecord;
struct ShanghaiRecord;

// Which plan points of a floor lie in or on a recognised wall (kinds 2 and 8) or column (kind 1)
// that is not hidden: the outlines' boxes in a grid of 4 m cells, so that a point is tested only
// against the outlines whose boxes hold it.
class RecognisedMemberIndex {
public:
    explicit RecognisedMemberIndex(FloorLayer& floor);
    bool contains(float x, float z) const;

private:
    struct Entry {
        const SearchResult* result;
        float x0, z0, x1, z1;
    };
    static int64_t cellKey(int64_t ix, int64_t iz) { return (ix << 32) ^ (iz & 0xFFFFFFFF); }
    std::vector<Entry> entries_;
    std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
    std::vector<uint32_t> large_;  // boxes over too many cells: always tested
};

// The take-off of one building (all floors), in metres, square and cubic metres.
struct ShanghaiQuantities {
    float WV = 0, WL = 0;         // all walls: recognised ones and counted 2D walls
    float P3V = 0, P3L = 0, L3 = 0;
    float P1V = 0, P1L = 0;
    std::array<float, 6> TL{};    // prefabricated length of kind-0 2D walls of partition types 1..6
    float CpV = 0, CV = 0, CpL = 0, CL = 0;
    float BpV = 0, BV = 0, BpL = 0, BL = 0;
    float SpV = 0, SV = 0, SpA = 0, SA = 0;
    float KI = 0, KA = 0, BI = 0, BA = 0;
};

// A choice of a table: whether a toggle is selected and the number of the selected one (none
// when its caption holds no number).
struct ShanghaiPick {
    bool selected = false;
    std::optional<float> value;
};

// What the formulas read of the tables.
struct ShanghaiInputs {
    int method = 0;            // 0 volume, 1 weighted
    bool correction = false;   // method button 2: the correction share is added
    bool incrementMissing = false;
    float increment = 0;       // c: the selected increments summed
    ShanghaiPick wall;         // cz of kinds 1 and 3
    std::array<std::optional<float>, 6> partition;  // fcz0..fcz5
    ShanghaiPick beam, column, slab;
    std::array<ShanghaiPick, 4> weights;  // w0..w3
    std::array<bool, 7> correctionOn{};
    std::array<std::optional<float>, 7> correctionCoefficient;  // k0..k6
    std::array<float, 7> typed{};  // e0..e6 (row 6 has no box: 0)
};

struct ShanghaiResult {
    std::array<std::optional<float>, 5> rows;  // none: a needed number is missing
    std::optional<float> total;
    std::vector<std::string> missingTables;  // in table order, each once
    bool noVolume = false;                   // method 0 found no volume
};

ShanghaiResult computeShanghaiRates(const ShanghaiQuantities& q, const ShanghaiInputs& in);

// The leading number of a caption (blanks skipped; the longest prefix that reads as a decimal);
// none when it does not start with one.
std::optional<float> leadingNumber(const std::string& text);

class GUI_PlaneDesign_ShangHai : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlanDesign_ShangHai.layout";
    static constexpr const char* kNoVolume = "计算失败，所有构件总体积为0，请查看是否所有构件都被删除";
    static constexpr const char* kMissingPrefix = "上海预制率计算表缺少系数数据：";
    static constexpr const char* kMissingValue = "—";

    GUI_PlaneDesign_ShangHai();
    ~GUI_PlaneDesign_ShangHai() override;

    void refresh() override {}
    void onUndoChanged(UndoBase*) override {}
    void onModelChanged(void*) override {}
    // Showing recomputes first.
    void setVisible(bool show) override;

    // The take-off, the formulas of the selected method and the display of the rows.
    void recalculate();
    // The take-off of the building's floors. defaultPartitionType: the type (1..6) a kind-0 2D
    // wall of type 0 counts as, 0 for none.
    static ShanghaiQuantities collectQuantities(BuildingRecord& building, int defaultPartitionType);
    // Reads every weight, increment and coefficient from the captions again (the constructor
    // does it once).
    void readNumberTables();
    ShanghaiInputs inputs() const;

    void storeChoices(ShanghaiRecord& record) const;
    void applyChoices(const ShanghaiRecord& record);

    // The panels for the chooser's list (no parent until it adds them).
    CEGUI::Window* weightTable() const { return panels_[0]; }
    CEGUI::Window* correctionTable(int i) const { return panels_[size_t(i) + 1]; }
    // Every toggle in record order, and the groups' toggles.
    const std::vector<CEGUI::Window*>& toggles() const { return toggles_; }
    CEGUI::Window* methodButton(int i) const { return toggles_[size_t(i)]; }
    CEGUI::Window* resultLabel(int row) const { return results_[size_t(row)]; }
    CEGUI::Window* totalLabel() const { return results_[5]; }
    CEGUI::Window* recalculateButton() const { return recalculate_; }
    CEGUI::Window* correctionBox(int row) const { return correctionBoxes_[size_t(row)]; }

    std::function<void(CEGUI::Window*)> windowPreparer;

    // Positions of the groups in toggles(): first index and count.
    struct Range {
        size_t first, count;
    };
    static constexpr Range kMethods{0, 3}, kIncrements{17, 4}, kWalls{21, 6}, kPartitions{27, 6}, kBeams{33, 3},
        kColumns{36, 3}, kSlabs{39, 7}, kCorrections{46, 7};
    static constexpr Range kWeightRows[5] = {{3, 3}, {6, 2}, {8, 3}, {11, 3}, {14, 3}};

private:
    bool onToggleChanged(const CEGUI::EventArgs& args);
    bool onCorrectionTextChanged(const CEGUI::EventArgs& args);
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool guardOpen() const;

    std::array<CEGUI::Window*, 4> panels_{};
    std::vector<CEGUI::Window*> toggles_;
    // The numbers of the toggles (weights, increments, coefficients) by toggle index; the method
    // buttons and partition boxes' own captions are no numbers.
    std::vector<std::optional<float>> values_;
    std::vector<CEGUI::Window*> valueWindows_;
    std::array<CEGUI::Window*, 6> results_{};
    std::array<CEGUI::Window*, 6> correctionBoxes_{};
    CEGUI::Window* recalculate_ = nullptr;
    CEGUI::Window* export_ = nullptr;
    CEGUI::Window* beamHeightBox_ = nullptr;
};

}  // namespace zel
