// Private helpers of the layer setting panel's source files: the table of its pick modes and small
// tests on reference drawings.
#pragma once

#include <string>
#include <vector>

namespace CEGUI {
class Window;
}

namespace zel {

class StrReferenceGraph;

namespace layersettingdetail {

// One pick mode of the panel: the button that starts it and what it fills.
struct ModeEntry {
    int mode;
    const char* button;
    bool detailFrame;      // the button lies in "model_Rev_frame"
    int entityCategory;    // -1: none
    int textCategory;      // -1: none
    int rangeKind;         // -1: none (template ranges only)
    const char* start;     // null: the mode starts silently
    const char* start2;    // a second hint, or null
    const char* exit;      // null: the mode ends silently
};

// Modes 1-21 (layer modes) and 24-30 (template ranges), in mode order.
const std::vector<ModeEntry>& modeTable();
const ModeEntry* modeEntry(int mode);

// A drawing holds entities when it has a layer and its first layer has an entity.
bool holdsEntities(const StrReferenceGraph* drawing);
bool categoryHolds(const StrReferenceGraph* drawing, int category);
bool textCategoryHolds(const StrReferenceGraph* drawing, int category);
// Beams (1) together with columns (0), cast-in-situ walls (4) or precast walls (8).
bool structureReadyForRecognition(const StrReferenceGraph* drawing);
// The test of a mode's "SOk" mark.
bool markShown(const StrReferenceGraph* drawing, const ModeEntry& entry);

// "%g": whole values without decimals, else up to six significant digits.
std::string formatGeneral(double value);
// The integer a box holds (atoi-like: leading digits with a sign; 0 for anything else).
int integerValueOf(const std::string& text);

CEGUI::Window* layerChild(CEGUI::Window* parent, const char* path);
void setEditValidation(CEGUI::Window* box, const char* pattern);
// A read-only option list with item ids 0.., black drop-list text, the item `selected` chosen.
void fillOptionCombo(CEGUI::Window* combo, const std::vector<std::string>& items, int selected);
const std::vector<std::string>& concreteGrades();
const std::vector<std::string>& rebarGrades();
const std::vector<std::string>& standardTrussTypes();

}  // namespace layersettingdetail
}  // namespace zel
