// The panel's record inside its region's record, at every file version the panel has had.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <tuple>

#include "catalogue/RingRebarProperty.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactory.h"
#include "model/PostLoad.h"
#include "model/RecordMergeScope.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/walkingReinforcement.h"
#include "slab/BoundedGroupRead.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"

namespace zel {

namespace {

using VORN::Vector3;

// A group is written when it is a live child holding a bar that is listed (not removed, not a
// hoop, with a shape).
bool hasListedBar(const subPlate& panel, const RebarBatch* group)
{
    if (!group || group->isRemoved() || !panel.hasChild(group))
        return false;
    for (const auto& bar : group->copyRebarList(false))
        if (bar && !bar->removed && uint32_t(bar->kindFlag) != uint32_t(RebarKind::Hoop) && !bar->shape.lines.empty())
            return true;
    return false;
}

void writeOptionalGroup(ArchiveWriter& w, const subPlate& panel, const RebarBatch* group)
{
    if (hasListedBar(panel, group)) {
        w.writeVarint(1);
        group->save(w);
    } else {
        w.writeVarint(0);
    }
}

// A group that must be written: an empty one stands in for a group not made yet.
void writeGroup(ArchiveWriter& w, const RebarBatch* group)
{
    if (group) {
        group->save(w);
        return;
    }
    RebarBatch empty;
    empty.layerIndex = 12;
    empty.save(w);
}

void readTag(Loader& l)
{
    std::string tag;
    l.readStringOrThrow(tag);
}

std::mutex& badPanelLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

// ---- writer ------------------------------------------------------------------------------------

void subPlate::save(ArchiveWriter& w) const
{
    SimpleMesh::save(w);
    const auto own = std::atomic_load(&ownSetting);
    w.writeVarint(own ? 1 : 0);
    if (own)
        own->save(w);
    w.writeVarint(steps.userEdited ? 1 : 0);
    w.writeString("[wk]");
    writeGroup(w, trusses);
    w.writeString("[rx]");
    writeGroup(w, rxBars);
    w.writeString("[rz]");
    writeGroup(w, rzBars);
    w.writeString("[cx]");
    writeOptionalGroup(w, *this, cxBars);
    w.writeString("[cz]");
    writeOptionalGroup(w, *this, czBars);
    w.writeString("[hr]");
    writeOptionalGroup(w, *this, liftingBars);
    w.writeString("[cc]");
    writeOptionalGroup(w, *this, ccBars);
    for (uint8_t flag : edgeSupportFlags)
        w.writeVarint(flag ? 1 : 0);
    w.writeVarint(barShiftSide ? 1 : 0);
    w.writeVarint(0);  // outline slot of old records
    w.writeFloat(marginStart);
    w.writeFloat(marginEnd);
    w.writeVarint(xBarsOffset ? 1 : 0);
    w.writeVarint(zBarsOffset ? 1 : 0);
    writeOptionalGroup(w, *this, edgeStiffenerBars);
    writeOptionalGroup(w, *this, liftPointBars);
    writeOptionalGroup(w, *this, regionBars);
    w.writeString("[rxc]");
    writeGroup(w, rxcBars);
    w.writeString("[rzc]");
    writeGroup(w, rzcBars);
}

// ---- reader ------------------------------------------------------------------------------------

void subPlate::reportBadRebarGroup()
{
    std::shared_ptr<BaseObject> self = weak_from_this().lock();
    if (!self)
        return;
    std::shared_ptr<FloorLayer> floor;
    if (const auto plate = region())
        floor = std::dynamic_pointer_cast<FloorLayer>(plate->getOwner().lock());
    std::lock_guard<std::mutex> guard(badPanelLock());
    if (floor)
        floor->badRebarPanels.push_back(self);
    else
        projectBadRebarPanels().push_back(self);
}

namespace {

// Publishes the panel's placement before a read replaces its transform and again after it, as a
// move does (see subPlate::placement): siblings regenerating on workers read one or the other,
// and never a placement the read left behind.
class PlacementRepublish {
public:
    explicit PlacementRepublish(subPlate& panel) : panel_(panel) { publish(); }
    ~PlacementRepublish() { publish(); }
    PlacementRepublish(const PlacementRepublish&) = delete;
    PlacementRepublish& operator=(const PlacementRepublish&) = delete;

private:
    void publish()
    {
        const PanelPlacement now{panel_.getPosition(), panel_.getScale(), panel_.getOrientation()};
        std::lock_guard<std::shared_mutex> guard(panel_.columnFreeOutlineLock);
        panel_.publishedPlacement = now;
        panel_.stampPublication();
    }
    subPlate& panel_;
};

}  // namespace

bool subPlate::load(Loader& l, int32_t v)
{
    const PlacementRepublish republish(*this);
    // A group that cannot be read is emptied (its bars are ignored, as the after-load message
    // says) and the panel listed once per such group.
    const auto failed = [this](RebarBatch* group) {
        if (group)
            group->clear();
        reportBadRebarGroup();
    };
    // A group read no further than the next occurrence of the tag; after a failure the reader
    // resumes just before that tag.
    const auto readBounded = [&](RebarBatch*& field, std::string_view nextTag) {
        ensureBarGroup(field);
        RebarBatch* group = field;
        if (!readGroupBoundedByTag(l, v, group, nextTag))
            failed(group);
    };
    const auto readPlain = [&](RebarBatch*& field) {
        ensureBarGroup(field);
        if (!field || !field->load(l, v))
            failed(field);
    };
    // Presence integer, then a plain group when it is non-zero; false when it cannot be read.
    const auto readPresence = [&](int32_t& present) { return l.readInt(present); };

    // The mesh part; old records hold the object part and a presence integer.
    if (v >= 146) {
        if (!SimpleMesh::load(l, v))
            return false;
    } else {
        BaseObject::load(l, v);
        int32_t present = 0;
        if (!l.readInt(present))
            return false;
        if (present == 0)
            return true;
    }
    // Two values of old records.
    if (v < 276) {
        if (!l.readInt(legacyValueA))
            return false;
        if (v >= 103)
            l.readInt64OrThrow(legacyValueB);
        if (v < 118)
            legacyValueB = -1;
    }
    // Own settings of the record are read in full and not kept.
    if (v >= 105) {
        int32_t hasSetting = 0;
        l.readIntOrThrow(hasSetting);
        if (hasSetting == 1) {
            plateSetting dropped;
            if (!dropped.load(l, v))
                return false;
        }
    }
    // A text and two flags of records before 276.
    bool openingsRead = false;
    if (v < 276) {
        if (v >= 167) {
            l.readStringOrThrow(legacyText);
            for (size_t at = legacyText.find("[]"); at != std::string::npos; at = legacyText.find("[]"))
                legacyText.erase(at, 2);
        }
        if (v >= 222) {
            bool openings = false;
            l.readBoolOrThrow(legacyFlagD).readBoolOrThrow(openings);
            steps.userEdited = openings ? 1 : 0;
            openingsRead = true;
        }
    }
    // The outline of records before the mesh part.
    if (v < 146) {
        int32_t hasOutline = 0;
        if (!l.readInt(hasOutline))
            return false;
        if (hasOutline != 0)
            baseOutline.load(l, v, currentRecordMergeContext());
    }
    // A vertex coordinate that is not a finite number marks a damaged record.
    for (const SingleLine& line : baseOutline.lines)
        for (const SingleLine::Vertex& p : line.vertices)
            if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
                throw LoaderError();
    // The openings flag (or an unused word in the oldest records).
    if (!openingsRead) {
        if (v < 143) {
            uint32_t unused = 0;
            if (!l.readWord32(unused))
                return false;
        } else if (v >= 153) {
            bool openings = false;
            l.readBoolOrThrow(openings);
            steps.userEdited = openings ? 1 : 0;
        }
    }
    // Trusses and the two bottom-bar groups.
    if (v >= 236)
        readTag(l);
    readBounded(trusses, "[rx]");
    if (v >= 236)
        readTag(l);
    readBounded(rxBars, "[rz]");
    if (v >= 236)
        readTag(l);
    readBounded(rzBars, "[cx]");
    // Additional bars along X.
    if (v >= 236)
        readTag(l);
    int32_t present = 0;
    if (!readPresence(present))
        return false;
    if (present != 0)
        readBounded(cxBars, "[cz]");
    // Additional bars along Z: stored from 123 on; older records kept them with those along X.
    if (v <= 122) {
        if (cxBars) {
            ensureBarGroup(czBars);
            if (czBars)
                for (const auto& bar : std::vector<std::shared_ptr<RebarData>>(cxBars->rebars)) {
                    if (!bar || bar->shape.lines.empty() || bar->shape.lines[0].vertices.size() < 2)
                        continue;
                    const auto& p = bar->shape.lines[0].vertices;
                    if (std::fabs(p[1].z - p[0].z) > std::fabs(p[1].x - p[0].x)) {
                        czBars->addExistingRebar(bar);
                        bar->setRemoved(true, false);
                    }
                }
        }
    } else {
        if (v >= 236)
            readTag(l);
        if (!readPresence(present))
            return false;
        if (present != 0)
            readPlain(czBars);
    }
    if (v <= 222) {
        clipExtraBars(czBars, true);
        clipExtraBars(cxBars, false);
    }
    // Lifting points of the oldest records, linked to the truss bars at their Z.
    if (v <= 101) {
        int32_t count = 0;
        if (!l.readInt(count))
            return false;
        if (count < 0 || uint64_t(count) > l.bytesLeft())
            throw LoaderError();
        for (int32_t i = 0; i < count; ++i) {
            int32_t entry = 0;
            if (!l.readInt(entry))
                return false;
            if (entry == 0)
                continue;
            float p[3];
            int32_t unused[2];
            for (float& f : p)
                if (!l.readFloat(f))
                    return false;
            for (int32_t& u : unused)
                if (!l.readInt(u))
                    return false;
            if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])))
                throw LoaderError();
            if (!trusses)
                continue;
            for (const auto& truss : trusses->copyWalkingList()) {
                if (std::fabs(truss->getPosition().z - p[2]) > 0.01f)
                    continue;
                auto point = makeObjectByType(LiftPoint::kTypeFlag);
                if (!point)
                    continue;
                addChild(point);
                point->setPosition(Vector3(p[0], p[1], p[2]), false, false);
                truss->addLink(point);
            }
        }
    }
    // Lifting rings; before 329 their rings take the name of the panel's ring settings.
    if (v >= 215) {
        if (v >= 236)
            readTag(l);
        if (!readPresence(present))
            return false;
        if (present != 0)
            readBounded(liftingBars, "[cc]");
    }
    const auto nameRings = [this](RebarBatch* group) {
        if (!group)
            return;
        const auto ring = effectivePlateSetting()->findHandRingProperty();
        const std::string name = ring ? ring->name : std::string();
        for (const auto& bar : group->copyRebarList(true))
            if (auto* r = dynamic_cast<RebarData_Ring*>(bar.get())) {
                r->setRingName(name);
                r->rebuildPending = true;
                r->markOwnerDirty();
            }
    };
    if (v >= 215 && v < 329)
        nameRings(liftingBars);
    // Further bars (or four unused values of the oldest records).
    if (v >= 257) {
        readTag(l);
        if (!readPresence(present))
            return false;
        if (present == 1)
            readPlain(ccBars);
    } else if (v < 147) {
        for (int k = 0; k < 4; ++k) {
            int32_t unused = 0;
            if (!l.readInt(unused))
                return false;
        }
    }
    // Side flags and the flip flag.
    for (uint8_t& flag : edgeSupportFlags) {
        bool on = false;
        l.readBoolOrThrow(on);
        flag = on ? 1 : 0;
    }
    int32_t flip = 0;
    if (!l.readInt(flip))
        return false;
    barShiftSide = flip > 0;
    if (v < 157) {
        int32_t unused = 0;
        if (!l.readInt(unused))
            return false;
    }
    // An outline slot that is read and dropped.
    int32_t hasOldOutline = 0;
    if (!l.readInt(hasOldOutline))
        return false;
    if (hasOldOutline != 0) {
        MultiLine dropped;
        dropped.load(l, v, currentRecordMergeContext());
    }
    // Edge margins and axis flags; older records derive them from the outline and orientation.
    if (v >= 102) {
        if (!l.readFloat(marginStart) || !l.readFloat(marginEnd))
            return false;
        if (!std::isfinite(marginStart) || !std::isfinite(marginEnd))
            throw LoaderError();
        if (v >= 117) {
            bool x = false, z = false;
            l.readBoolOrThrow(x).readBoolOrThrow(z);
            xBarsOffset = x;
            zBarsOffset = z;
        }
    } else {
        Vector3 high, low;
        activeOutline().getBounds(high, low);
        std::tie(marginStart, marginEnd) = edgeMargins(high.x >= low.x ? high.x - low.x : 0.0f, -1, -1);
    }
    if (v < 117) {
        const Vector3 x = getOrientation() * Vector3::UNIT_X;
        const Vector3 z = getOrientation() * Vector3::UNIT_Z;
        xBarsOffset = std::fabs(x.z) <= std::fabs(x.x);
        zBarsOffset = std::fabs(z.z) <= std::fabs(z.x);
    }
    // A flag of records 260 to 275.
    if (v >= 260 && v <= 275)
        l.readBoolOrThrow(legacyFlagE);
    // Clean-up of old bar data, or the untagged groups of later records.
    if (v <= 146)
        applySideFlags();
    if (v <= 208) {
        const auto sortBy = [](RebarBatch* group, bool byZ) {
            if (!group)
                return;
            std::lock_guard lock(group->mutex);
            std::ranges::stable_sort(group->editRebars(), [byZ](const auto& a, const auto& b) {
                const float ka = a ? (byZ ? a->offset.z : a->offset.x) : 0.0f;
                const float kb = b ? (byZ ? b->offset.z : b->offset.x) : 0.0f;
                return ka < kb;
            });
        };
        sortBy(rxBars, true);
        sortBy(rzBars, false);
    }
    if (v <= 242) {
        if (!activeOutline().lines.empty()) {
            clipExtraBars(cxBars, false);
            clipExtraBars(czBars, true);
        }
    } else {
        if (v >= 280) {
            if (!readPresence(present))
                return false;
            if (present != 0)
                readPlain(edgeStiffenerBars);
        }
        if (v >= 286) {
            if (!readPresence(present))
                return false;
            if (present != 0)
                readPlain(liftPointBars);
            if (v < 329)
                nameRings(liftPointBars);
        }
        if (v == 291) {
            bool unused = false;
            l.readBoolOrThrow(unused);
        } else if (v >= 316) {
            if (!readPresence(present))
                return false;
            if (present != 0) {
                ensureBarGroup(regionBars);
                const Colour3 first = regionBars ? regionBars->customColour : Colour3{};
                const Colour3 second = regionBars ? regionBars->secondCustomColour : Colour3{};
                readPlain(regionBars);
                if (regionBars) {
                    regionBars->setCustomColour(first);
                    regionBars->setSecondCustomColour(second);
                    regionBars->addColourFlags(0x1, true);
                }
            }
        }
    }
    // Every record: render data, query flags, explicit extents of old bars, truss names, the
    // second groups.
    markRenderDataDirty();
    for (const auto& child : getChildren())
        if (child)
            child->updateQueryFlags(true);
    if (v < 342)
        for (RebarBatch* group : {rxBars, rzBars, cxBars, czBars, regionBars})
            if (group)
                for (const auto& bar : group->copyRebarList(true))
                    if (bar)
                        bar->axisSet = true;
    if (trusses) {
        // The name the truss makers give (the setting's own, empty for a standard type, whose
        // index the truss holds), so a panel reads back with the trusses it was saved with: a
        // standard type's name in its place would look up a library record of that name. Records
        // from before trusses kept a name take the setting's truss name.
        const auto s = effectivePlateSetting();
        const std::string trussName = v >= 242 ? s->trussSpecName : s->trussName();
        for (const auto& truss : trusses->copyWalkingList()) {
            truss->setSpecName(trussName);
            truss->markDirty();
        }
    }
    ensureBarGroup(rxcBars);
    ensureBarGroup(rzcBars);
    if (v >= 462) {
        readTag(l);
        readPlain(rxcBars);
        readTag(l);
        readPlain(rzcBars);
    }
    // Small cable-box lines left over by old edits go; loaded bars stay as they are.
    if (!baseOutline.lines.empty()) {
        std::vector<int32_t> drop;
        for (size_t i = 1; i < baseOutline.lines.size(); ++i)
            if (baseOutline.lines[i].vertices.size() <= 3 && baseOutline.lines[i].kind == 3)
                drop.push_back(int32_t(i));
        if (!drop.empty())
            baseOutline.removeLines(drop);
    }
    clearStepFlags();
    steps.spacerPadsDirty = 1;
    return true;
}

// ---- bar clean-up of old records ----------------------------------------------------------------

void subPlate::clipExtraBars(RebarBatch* group, bool alongZ)
{
    const MultiLine& outline = activeOutline();
    if (!group || outline.lines.empty())
        return;
    const auto& ring = outline.lines[0].vertices;
    const size_t n = ring.size();
    if (n < 2)
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        if (!bar || bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
            continue;
        const auto& p = bar->shape.lines[0].vertices[0];
        // The bar's line: from -100 along its axis, through the first shape vertex.
        const double fixed = alongZ ? double(p.x) + bar->offset.x : double(p.z) + bar->offset.z;
        std::vector<double> hits;
        for (size_t i = 0; i < n; ++i) {
            const auto& a = ring[i];
            const auto& b = ring[(i + 1) % n];
            // Edge a + s (b - a) against the line; u runs along the bar from -100.
            const double across0 = alongZ ? a.x : a.z, across1 = alongZ ? b.x : b.z;
            const double along0 = alongZ ? a.z : a.x, along1 = alongZ ? b.z : b.x;
            const double d = across1 - across0;
            if (std::fabs(d) < 1e-5)
                continue;
            const double s = (fixed - across0) / d;
            if (s < -1e-5 || s > 1.0 + 1e-5)
                continue;
            hits.push_back(along0 + s * (along1 - along0) + 100.0);
        }
        if (hits.size() < 2)
            continue;
        std::sort(hits.begin(), hits.end());
        const double first = hits.front() - 100.0, last = hits.back() - 100.0;
        if (alongZ) {
            bar->axisStart = Vector3(float(fixed - bar->offset.x), 0.0f, float(first - bar->offset.z));
            bar->axisEnd = Vector3(float(fixed - bar->offset.x), 0.0f, float(last - bar->offset.z));
        } else {
            bar->axisStart = Vector3(float(first - bar->offset.x), 0.0f, float(fixed - bar->offset.z));
            bar->axisEnd = Vector3(float(last - bar->offset.x), 0.0f, float(fixed - bar->offset.z));
        }
        bar->axisSet = true;
    }
}

void subPlate::applySideFlags() { classifyOutlineEdges(); }

}  // namespace zel
