// Editing the user notches of a beam through their dimensions: the level dimensions move the
// notch floor, the edge dimensions move or resize the notch; every change is one undo step that
// keeps the beam's whole record.
#include <cmath>

#include "beam/Beam2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/DimItem.h"
#include "model/UndoRecords.h"

namespace zel {

// Both dimension handlers work the same way: they find the notch by index, turn the dimension's
// change into a new depth, place or width, and refuse it if it does not fit. They then call this
// function and change breaks only after it. The restored text is read back through Beam2::load, so
// undo replaces the whole beam state and not just the notch.
UndoBase* BeamNotchUndo::record(Beam2& beam, bool open)
{
    const std::shared_ptr<Beam2> self = std::static_pointer_cast<Beam2>(beam.shared_from_this());
    FillValueUndo2* group = FillValueUndo2::createWithValue([self] { self->dirtyDimensions = 1; }, open, true);
    if (!group)
        return nullptr;  // the stack refused the edit's record: nothing is kept
    auto* state = ModifyUndo2<std::string>::make(
        [self] {
            ArchiveWriter w;
            // The restoring lambda reads this zero back before it calls load; the two must stay
            // paired, or every later field would be read from the wrong place.
            w.writeVarint(0);
            self->save(w);
            return w.takeBytes();
        },
        [self](const std::string& text) {
            Loader l(text);
            int64_t zero = 0;
            if (!l.readVarint(zero))
                return;
            try {
                self->load(l, kArchiveVersion);
            } catch (const LoaderError&) {
            }
            self->markRenderDataDirty();
            self->dirtyDimensions = 1;
        },
        std::string());
    group->addChild(state);
    return group;
}

void Beam2::markNotchEdited()
{
    // regenerate() picks these flags up; bottom bars are not marked, so a notch edit alone does
    // not ask for them.
    dirtySideBars = dirtyHoops = dirtyAdditionalErectionBars = dirtyDimensions = 1;
    markRenderDataDirty();
}

void Beam2::onNotchLevelDimChanged(int index, float delta, const VORN::Vector3&, const DimItem* item)
{
    // Raised before the checks, so a refused edit still redraws the dimension from the unchanged
    // notch.
    dirtyDimensions = 1;
    if (index < 0 || size_t(index) >= breaks.size())
        return;
    BeamBreak& notch = breaks[size_t(index)];
    bool atTop = false;
    // A dimension whose lower end lies at z = -height counts the other way: with height 0.6, z
    // from -0.6 to -0.2 and depth 0.2, a delta of 0.05 gives 0.15, not 0.25.
    if (item)
        atTop = std::fabs(height + std::min(item->start.z, item->end.z)) <= 0.001f;
    const float level = atTop ? notch.depth - delta : notch.depth + delta;
    if (level >= resolveAutoDrawingValue()) {
        BeamNotchUndo::record(*this);
        breaks.erase(breaks.begin() + index);
    } else if (level >= 0.05f) {
        BeamNotchUndo::record(*this);
        breaks[size_t(index)].depth = level;
    } else {
        return;
    }
    markNotchEdited();
}

void Beam2::onNotchEdgeDimChanged(int index, float delta, const VORN::Vector3& dir, const DimItem* item)
{
    dirtyDimensions = 1;
    if (index < 0 || size_t(index) >= breaks.size())
        return;
    const float c = std::tan(float(M_PI) / 12) * resolveAutoDrawingValue() + 0.2f;
    const BeamBreak& notch = breaks[size_t(index)];
    const float x = notch.x, w = notch.width;
    // The limits come from the list neighbours, so breaks must be ordered by x. They already
    // include c, and the checks below add it again: notches stay 2c apart, but only c from a beam
    // end.
    const float left = index == 0 ? -length / 2
                                  : breaks[size_t(index) - 1].x + breaks[size_t(index) - 1].width / 2 + c;
    const float right = size_t(index) + 1 == breaks.size()
                            ? length / 2
                            : breaks[size_t(index) + 1].x - breaks[size_t(index) + 1].width / 2 - c;
    // A dimension centred on the notch resizes it, any other moves it. For x = 1, one from 0.8 to
    // 1.2 with dir.x = 0 gives m = 1.
    const float m = item ? (item->start.x + item->end.x - dir.x) / 2 : x;
    if (std::fabs(m - x) > 0.001f) {
        const float e = x < m ? -delta : delta;
        if (!(x + e - w / 2 - c > left && x + e + w / 2 + c < right))
            return;
        BeamNotchUndo::record(*this);
        breaks[size_t(index)].x += e;
    } else if (w + delta <= 0.001f) {
        BeamNotchUndo::record(*this);
        breaks.erase(breaks.begin() + index);
    } else {
        // Width grows by half of delta on each side with x fixed, so only growth needs the room
        // check.
        if (delta >= 0 && !(x - w / 2 - delta / 2 - c > left && x + w / 2 + delta / 2 + c < right))
            return;
        BeamNotchUndo::record(*this);
        breaks[size_t(index)].width += delta;
    }
    markNotchEdited();
}

}  // namespace zel
