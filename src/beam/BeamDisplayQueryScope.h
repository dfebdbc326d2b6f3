// A scope of display queries on beams: while it lives, the beams' resolvers on the same thread
// answer for showing values, not for generating bars. Beam2::findDrawingSetting answers from the
// records known in advance for the beams it holds instead of searching the settings library by
// name, and the notices that bar generation prints (a frame beam end without a column) are left
// out. A settings panel refresh, which resolves dozens of working values of every selected beam,
// runs inside one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

class Beam2;
class Beam2D_Data;

class BeamDisplayQueryScope {
public:
    using Known = std::unordered_map<const Beam2*, std::shared_ptr<Beam2D_Data>>;
    using Entry = std::pair<const Beam2*, std::shared_ptr<Beam2D_Data>>;
    // The records must outlive the scope and stay unchanged while it lives; scopes nest. Given as
    // a list, a beam's first entry counts.
    explicit BeamDisplayQueryScope(const Known& known);
    explicit BeamDisplayQueryScope(std::span<const Entry> known);
    ~BeamDisplayQueryScope();
    BeamDisplayQueryScope(const BeamDisplayQueryScope&) = delete;
    BeamDisplayQueryScope& operator=(const BeamDisplayQueryScope&) = delete;

    // The innermost scope on this thread, null outside a scope.
    static const BeamDisplayQueryScope* current();

    // The record known for the beam (itself possibly null), null for a beam the scope does not
    // hold: through an open-addressed index of the records made when the scope begins (a resolver
    // asks for a beam's record dozens of times a refresh; a map's lookup divides by its bucket
    // count and follows two pointers).
    const std::shared_ptr<Beam2D_Data>* find(const Beam2* beam) const;

private:
    void index(const Beam2* beam, const std::shared_ptr<Beam2D_Data>& record);

    const BeamDisplayQueryScope* previous_;
    std::vector<std::pair<const Beam2*, const std::shared_ptr<Beam2D_Data>*>> index_;  // a power of two long
    unsigned shift_ = 64;
};

// While one lives on this thread, Beam2::endSupportMeasure keeps the two end measures of the beam
// it was last asked about and answers from them while the same beam asks again: a beam's working
// values ask for them several times in a row (bottom bars, haunch bars), each time searching the
// drawing along the beam's axis. The bar-end getters (bottom, side and haunch bar extensions and
// end lengths) likewise keep the bar radii, grades, anchorage factors and whether the beam has a
// plan-notation record, resolved once for the beam. Only for a pass that moves no beam or support
// and changes no record while it lives, one beam's values after the other; whatever it kept is
// forgotten when one begins or ends, and when another beam asks.
class BeamSupportMeasureMemo {
public:
    BeamSupportMeasureMemo();
    ~BeamSupportMeasureMemo();
    BeamSupportMeasureMemo(const BeamSupportMeasureMemo&) = delete;
    BeamSupportMeasureMemo& operator=(const BeamSupportMeasureMemo&) = delete;

    static bool active();

    // What the memo answered for the beam since it became the memo's beam (nothing when it is not):
    // the end measures and the end columns asked, by end, with the measures and whether a column
    // was found. Every support and column a beam's bar-end values read is asked through the memo.
    struct Asked {
        bool end[2] = {false, false};
        float measure[2] = {0.0f, 0.0f};
        bool column[2] = {false, false};
        bool found[2] = {false, false};
    };
    static Asked askedOf(const Beam2& beam);
};

}  // namespace zel
