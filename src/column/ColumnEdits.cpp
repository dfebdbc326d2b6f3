// Settings operations of a column: applying settings and details with undo, the stack of
// columns above and below, the column detail, the grout faces from the recognised neighbours,
// the display name, and the undo records of column edits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "catalogue/Column2D_Data.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "column/ColumnSettingGesture.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// Reloads an object's record. A column takes back its settings and lays its bars again from
// them, with the columns stacked on it whose bars follow its own: the bars of the record may have
// been waiting for a rebuild when it was made, or laid against neighbours since changed.
void restoreState(BaseObject& object, const std::string& text)
{
    loadObjectFromString(object, text);
    if (auto* column = dynamic_cast<Column2*>(&object))
        column->markStackDirty(true);
}

// The state-text record of an object: its whole record, reloaded on undo and redo.
UndoBase* stateRecord(BaseObject* object)
{
    return ModifyUndo2<std::string>::make([object] { return saveObjectToKeptString(*object); },
                                          [object](const std::string& text) { restoreState(*object, text); },
                                          std::string());
}

// A record goes into the edit's group: the first one is pushed and becomes the group (a refused
// push leaves the slot empty), later ones are its children.
void addToGroup(UndoBase*& group, UndoBase* record)
{
    if (!record)
        return;
    if (group) {
        group->addChild(record);
        return;
    }
    group = pushIfAsked(record, true);
}

void recordBarGroupState(UndoBase*& group, RebarBatch* bars)
{
    if (bars)
        addToGroup(group, stateRecord(bars));
}

int floorIndexOf(const BaseObject* floor, const BuildingRecord& building)
{
    for (size_t i = 0; i < building.floors.size(); ++i)
        if (building.floors[i].get() == floor)
            return int(i);
    return -1;
}

}  // namespace

UndoBase* createColumnStateRecord(Column2& column, bool push)
{
    return pushIfAsked(stateRecord(&column), push);
}

// ---- Lookups -----------------------------------------------------------------------------------

std::shared_ptr<Column2D_Data> Column2::findDrawingSetting() const
{
    const SearchResult* group = getSearchResult();
    if (!group || group->columnSettingName.empty())
        return nullptr;
    return getColumn2DData(group->columnSettingName);
}

std::string Column2::getName() const
{
    if (!includeColumnDetailName() || !name.empty())
        return !name.empty() ? name : std::to_string(number);
    const SearchResult* group = getSearchResult();
    return (group ? group->columnSettingName + "-" : std::string()) + std::to_string(number);
}

namespace {
thread_local ColumnNeighbourScope* tColumnNeighbourScope = nullptr;
}  // namespace

ColumnNeighbourScope::ColumnNeighbourScope() : previous_(tColumnNeighbourScope) { tColumnNeighbourScope = this; }

ColumnNeighbourScope::~ColumnNeighbourScope() { tColumnNeighbourScope = previous_; }

const ColumnNeighbourScope::FloorColumns* ColumnNeighbourScope::columnsOf(const BaseObject& floor)
{
    ColumnNeighbourScope* scope = tColumnNeighbourScope;
    if (!scope)
        return nullptr;
    auto [it, added] = scope->floors_.try_emplace(&floor);
    if (added) {
        FloorColumns& listed = it->second;
        listed.columns = floor.childrenOfType<Column2>();
        listed.positions.reserve(listed.columns.size());
        for (Column2* c : listed.columns)
            listed.positions.push_back(c->getPosition());
        for (size_t k = 0; k < listed.positions.size(); ++k)
            if (std::isfinite(listed.positions[k].x))
                listed.byX.push_back(uint32_t(k));
        std::stable_sort(listed.byX.begin(), listed.byX.end(),
                         [&](uint32_t a, uint32_t b) { return listed.positions[a].x < listed.positions[b].x; });
    }
    return &it->second;
}

Column2* Column2::findAdjacentColumn(bool below)
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    BaseObject* floor = findFloorLayer();
    if (!manager || !floor || manager->buildings.empty())
        return nullptr;
    const BuildingRecord& building = *manager->buildings.front();
    const BuildingRecord* current = &building;
    for (const auto& b : manager->buildings)
        if (floorIndexOf(floor, *b) >= 0)
            current = b.get();
    const int own = floorIndexOf(floor, *current);
    if (own < 0)
        return nullptr;
    const int index = own + (below ? -1 : 1);
    if (index < 0 || index >= int(current->floors.size()))
        return nullptr;
    const VORN::Vector3 p = getPosition();
    Column2* found = nullptr;
    float best = std::numeric_limits<float>::max();
    const std::shared_ptr<BaseObject>& next = current->floors[size_t(index)];
    // The floor's typed children are not removed themselves and the floor is not removed: only a
    // child owned elsewhere needs its owner chain looked at (every look at it takes and drops each
    // owner in turn, shared by all the columns of the floor).
    auto distance = [&](const VORN::Vector3& q) { return (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z); };
    auto skipped = [&](Column2* other) {
        const bool ownedByFloor = !other->owner.owner_before(next) && !next.owner_before(other->owner);
        return !ownedByFloor && other->isRemoved();
    };
    const ColumnNeighbourScope::FloorColumns* listed = ColumnNeighbourScope::columnsOf(*next);
    if (listed && std::isfinite(p.x)) {
        // The first column of the list at the least distance, as the scan below finds it: walking
        // out from p.x in both directions, a column whose x distance alone (rounded the same way)
        // exceeds the best distance cannot be nearer or tie, nor can any beyond it. Columns
        // without a finite x are never nearer than the largest float.
        size_t foundIndex = listed->columns.size();
        auto consider = [&](uint32_t k) {
            Column2* other = listed->columns[k];
            if (skipped(other))
                return;
            const float d = distance(listed->positions[k]);
            if (d < best || (d == best && found && k < foundIndex))
                best = d, found = other, foundIndex = k;
        };
        const std::vector<uint32_t>& order = listed->byX;
        const auto start = std::lower_bound(order.begin(), order.end(), p.x,
                                            [&](uint32_t k, float x) { return listed->positions[k].x < x; });
        for (auto i = start; i != order.end(); ++i) {
            const float dx = listed->positions[*i].x - p.x;
            if (dx * dx > best)
                break;
            consider(*i);
        }
        for (auto i = start; i != order.begin();) {
            --i;
            const float dx = listed->positions[*i].x - p.x;
            if (dx * dx > best)
                break;
            consider(*i);
        }
    } else {
        // The first column of the list at the least distance.
        auto consider = [&](Column2* other, const VORN::Vector3& q) {
            if (skipped(other))
                return;
            const float d = distance(q);
            if (d < best)
                best = d, found = other;
        };
        if (listed) {
            for (size_t k = 0; k < listed->columns.size(); ++k)
                consider(listed->columns[k], listed->positions[k]);
        } else {
            for (Column2* other : next->childrenOfType<Column2>())
                consider(other, other->getPosition());
        }
    }
    if (!found)
        return nullptr;
    // The found column must stand inside this column's first outline (in this column's frame).
    const VORN::Vector3 local = getOrientation().Inverse() * (found->getPosition() - p);
    std::lock_guard guard(lock);
    if (!outline || outline->lines.empty())
        return found;
    return pointInSingleLine2D(local, outline->lines.front()) == -1 ? nullptr : found;
}

std::vector<Column2*> Column2::collectStack()
{
    std::vector<Column2*> stack;
    for (bool below : {false, true})
        for (Column2* c = findAdjacentColumn(below); c && std::find(stack.begin(), stack.end(), c) == stack.end() &&
                                                    c != this;
             c = c->findAdjacentColumn(below))
            stack.push_back(c);
    return stack;
}

// ---- Settings and details ------------------------------------------------------------------------

ColumnSetting2& Column2::assignSettings(const ColumnSetting2& value)
{
    *setting = value;
    return *setting;
}

void Column2::markStackDirty(bool includeStack)
{
    setSixFlags(1);
    if (includeStack)
        for (Column2* c : collectStack())
            c->markStackDirty(false);
}

namespace {

// What a new setting asks beyond the column's own record: the column standing on it is recorded
// too when the top link, the top-column switch or the bend distance of the link changes (those
// change the bars of the column above), and turning the grout check on looks for the grout faces.
struct SettingEffects {
    bool recordsAbove;
    bool groutCheckTurnedOn;
};

SettingEffects settingEffects(const ColumnSetting2& old, const ColumnSetting2& value)
{
    const bool dependent =
        std::fabs(value.mMaxBendDistanceWhenLinkTopAndBottomTp2 - old.mMaxBendDistanceWhenLinkTopAndBottomTp2) >
            0.0001f ||
        value.mIsTopColumn != old.mIsTopColumn || value.mLinkTopAndBottomType != old.mLinkTopAndBottomType;
    return {dependent, value.mAutoCheckGrountOut && !old.mAutoCheckGrountOut};
}

// The column takes the setting: its grout faces looked for when asked, its display and its bars
// marked for rebuilding.
void takeSetting(Column2& column, const ColumnSetting2& value, bool groutCheckTurnedOn)
{
    *column.setting = value;
    if (groutCheckTurnedOn)
        column.autoDetectGroutFaces(false);
    column.markRenderDataDirty();
    column.setSixFlags(1);
}

// The addresses of the objects a run of planned column edits changes (at most twice kRunLength):
// open addressing in a fixed table, emptied as a whole when the run is applied.
class ChangedObjects {
public:
    static constexpr size_t kSlots = 256;

    void insert(const void* object)
    {
        for (size_t i = slotOf(object);; i = (i + 1) % kSlots)
            if (!slots_[i] || slots_[i] == object) {
                slots_[i] = object;
                return;
            }
    }
    bool contains(const void* object) const
    {
        for (size_t i = slotOf(object); slots_[i]; i = (i + 1) % kSlots)
            if (slots_[i] == object)
                return true;
        return false;
    }
    void clear() { slots_.fill(nullptr); }

private:
    static size_t slotOf(const void* object)
    {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull) >> 56);
    }
    std::array<const void*, kSlots> slots_{};
};

// Columns planned before their records are written and their settings taken; a run fills the
// half of the table of changed objects at most.
constexpr size_t kRunLength = 64;
static_assert(2 * kRunLength <= ChangedObjects::kSlots / 2);

}  // namespace

void Column2::applySettingWithUndo(const ColumnSetting2& value, UndoBase*& group, int /*unused*/)
{
    if (value == *setting)
        return;
    const SettingEffects effects = settingEffects(*setting, value);
    addToGroup(group, stateRecord(this));
    if (effects.recordsAbove)
        if (Column2* above = findAdjacentColumn(false))
            addToGroup(group, stateRecord(above));
    takeSetting(*this, value, effects.groutCheckTurnedOn);
}

bool applySettingToColumnsWithUndo(const std::vector<std::shared_ptr<Column2>>& columns, UndoBase*& group,
                                   const std::function<bool(ColumnSetting2&)>& set)
{
    // Applying settings moves no column: the stacked columns found for dependent changes come
    // from one list per floor.
    const ColumnNeighbourScope neighbours;
    struct Planned {
        Planned(Column2* c, const ColumnSetting2& v) : column(c), value(v) {}
        Column2* column;
        Column2* above = nullptr;  // recorded too; null when none
        ColumnSetting2 value;
        bool groutCheckTurnedOn = false;
    };
    std::vector<Planned> run;
    run.reserve(std::min(columns.size(), kRunLength));
    ChangedObjects changed;
    // A planned column changes only itself and its setting, and its record and the one of the column
    // above read only those objects: the records of a run whose objects no earlier column of the
    // run changes have the texts they would have had column by column. Columns whose records are
    // written take their settings even when a later step fails, as column by column.
    size_t recorded = 0;
    bool recording = false;
    auto takeRecorded = [&] {
        for (size_t k = 0; k < recorded; ++k)
            takeSetting(*run[k].column, run[k].value, run[k].groutCheckTurnedOn);
        run.clear();
        changed.clear();
        recorded = 0;
    };
    auto applyRun = [&] {
        recording = true;
        for (; recorded < run.size(); ++recorded) {
            addToGroup(group, stateRecord(run[recorded].column));
            if (run[recorded].above)
                addToGroup(group, stateRecord(run[recorded].above));
        }
        recording = false;
        takeRecorded();
    };
    auto changedByRun = [&](const Column2* c) { return changed.contains(c) || changed.contains(c->setting.get()); };
    bool refused = false;
    bool planning = false;  // the run's last entry is the column being planned
    try {
        for (const auto& column : columns) {
            if (!column || !column->setting)
                continue;
            // A column the run changes is read from its new setting.
            if (changedByRun(column.get()))
                applyRun();
            run.emplace_back(column.get(), *column->setting);
            planning = true;
            Planned* planned = &run.back();
            const bool accepted = set(planned->value);
            refused = refused || !accepted;
            if (!accepted || planned->value == *column->setting) {
                run.pop_back();
                planning = false;
                continue;
            }
            const SettingEffects effects = settingEffects(*column->setting, planned->value);
            planned->groutCheckTurnedOn = effects.groutCheckTurnedOn;
            if (effects.recordsAbove)
                planned->above = column->findAdjacentColumn(false);
            // The column above is recorded with what the run gave it.
            if (planned->above && changedByRun(planned->above)) {
                Planned held = std::move(*planned);
                run.pop_back();
                planning = false;
                applyRun();
                run.push_back(std::move(held));
                planned = &run.back();
            }
            planning = false;
            changed.insert(column.get());
            changed.insert(column->setting.get());
            // The grout faces are looked for before any later column's change is made; a full run
            // is applied.
            if (planned->groutCheckTurnedOn || run.size() == kRunLength)
                applyRun();
        }
        applyRun();
    } catch (...) {
        // Failing while a record is written, the columns recorded before take their settings;
        // failing while a column is planned, the columns planned before it are recorded and take
        // theirs.
        if (recording) {
            takeRecorded();
        } else {
            if (planning)
                run.pop_back();
            applyRun();
        }
        throw;
    }
    return refused;
}

void Column2::assignDetailWithUndo(const std::string& detailName, UndoBase*& group)
{
    SearchResult* result = getSearchResult();
    if (!result || detailName == result->columnSettingName || !getColumn2DData(detailName))
        return;
    const std::vector<Column2*> stack = collectStack();
    addToGroup(group, stateRecord(this));
    for (Column2* c : stack)
        addToGroup(group, stateRecord(c));
    // The name lives in the group record, not in the column's state: undo takes it back too.
    std::weak_ptr<SearchResult> weakResult = searchResult;
    addToGroup(group, ModifyUndo2<std::string>::make(
                          [weakResult] {
                              auto r = weakResult.lock();
                              return r ? r->getColumnSettingName() : std::string();
                          },
                          [weakResult](const std::string& name) {
                              if (auto r = weakResult.lock(); r && r->getColumnSettingName() != name)
                                  r->setColumnSettingName(name);
                          },
                          std::string()));
    result->setColumnSettingName(detailName);
    setDetailFlag(true);
    labelDirty = 1;
    markRenderDataDirty();
    markStackDirty(true);
}

bool Column2::assignDefaultDetailWithUndo(UndoBase*& group)
{
    if (findDrawingSetting() || !getSearchResult())
        return false;
    if (!getColumn2DData(kDefaultDetailName)) {
        auto record = std::dynamic_pointer_cast<Column2D_Data>(
            getPropertyLibrary(kPropertyColumnSection).getOrCreate(kDefaultDetailName));
        if (!record)
            return false;
        record->relayout();
    }
    assignDetailWithUndo(kDefaultDetailName, group);
    return findDrawingSetting() != nullptr;
}

bool Column2::autoSelectGroutSleeve()
{
    if (setting->bottomAnchorageType != 5)
        return false;
    const std::shared_ptr<Column2D_Data> detail = findDrawingSetting();
    if (!detail)
        return false;
    std::vector<std::shared_ptr<GroutSleeveProperty>> sleeves;
    for (const auto& record : snapshotLibrary(getPropertyLibrary(kPropertyGroutSleeve)))
        if (auto sleeve = std::dynamic_pointer_cast<GroutSleeveProperty>(record))
            sleeves.push_back(sleeve);
    std::stable_sort(sleeves.begin(), sleeves.end(),
                     [](const auto& a, const auto& b) { return a->insideRadius < b->insideRadius; });
    const float r = std::max(detail->rbRadius_BSide, detail->rbRadius_HSide);
    for (const auto& sleeve : sleeves)
        if (sleeve->insideRadius >= r - 0.00001f) {
            setting->setCustomSleeveName(sleeve->name);
            return true;
        }
    return false;
}

// ---- Grout faces -------------------------------------------------------------------------------

bool Column2::probeFace(float sx, float sz, float tx, float tz, float vx, float vz) const
{
    const SearchResult* group = getSearchResult();
    if (!group)
        return false;
    const VORN::Vector2 direction(vx, vz);
    for (int k = 1; k <= 19; ++k) {
        const float t = float(k) / 20.0f;
        const VORN::Vector2 from(sx + (tx - sx) * t, sz + (tz - sz) * t);
        if (findNeighbourResultAlongRay(*group, {4, 3}, from, direction, false, false).result)
            return true;
    }
    return false;
}

void Column2::autoDetectGroutFaces(bool alsoAirOutlet)
{
    const std::shared_ptr<Column2D_Data> detail = findDrawingSetting();
    if (!detail)
        return;
    const float w = detail->size_x, d = detail->isCycle ? detail->size_x : detail->size_y;
    const VORN::Quaternion q = getOrientation();
    const VORN::Vector3 p = getPosition();
    auto world = [&](float x, float z) { return q * VORN::Vector3(x, 0, z) + p; };
    auto turned = [&](float x, float z) { return q * VORN::Vector3(x, 0, z); };
    struct Probe {
        int32_t bit;
        VORN::Vector3 s, t, v;
    };
    const Probe probes[] = {
        {1, world(0, -d / 2), world(0, d / 2), turned(-1, 0)},
        {4, world(0, -d / 2), world(0, d / 2), turned(1, 0)},
        {8, world(-w / 2, 0), world(w / 2, 0), turned(0, -1)},
        {2, world(-w / 2, 0), world(w / 2, 0), turned(0, 1)},
    };
    int32_t mask = 0;
    for (const Probe& probe : probes)
        if (probeFace(probe.s.x, probe.s.z, probe.t.x, probe.t.z, probe.v.x, probe.v.z))
            mask |= probe.bit;
    ColumnSetting2& s = *setting;
    s.setGroutHoleFaceMask(mask);
    if (alsoAirOutlet)
        for (int32_t bit : {8, 2, 1, 4})
            if (mask & bit) {
                s.setAirOutletDirection(bit);
                break;
            }
    if (s.mMJ_HoldingMsk == -1) {
        s.mMJ_MJ2Msk = 1;
        for (int32_t bit : {1, 4, 8, 2})
            if (mask & bit) {
                s.mMJ_MJ2Msk = bit;
                break;
            }
        s.mMJ_HoldingMsk = 0;
        if (mask & (1 | 4))
            s.mMJ_HoldingMsk = (mask & 8) ? 8 : (mask & 2) ? 2 : 0;
    }
}

// ---- Undo records ------------------------------------------------------------------------------

void Column2::recordUndo(UndoBase*& group, const ColumnEditKinds& kinds)
{
    std::shared_ptr<Column2> self = std::static_pointer_cast<Column2>(shared_from_this());
    if (kinds.settings)
        addToGroup(group, ModifyUndo2<ColumnSetting2>::make(
                              [self] { return *self->setting; },
                              [self](const ColumnSetting2& value) { self->assignSettings(value); }, ColumnSetting2()));
    if (kinds.section)
        if (SearchResult* result = getSearchResult()) {
            addToGroup(group, ModifyUndo2<bool>::make([self] { return self->layerColours != 0; },
                                                      [self](const bool& value) { self->setDetailFlag(value); },
                                                      false));
            std::shared_ptr<SearchResult> shared = searchResult.lock();
            addToGroup(group, ModifyUndo2<std::string>::make(
                                  [shared, result] { return result->columnSettingName; },
                                  [shared, result](const std::string& name) { result->setColumnSettingName(name); },
                                  std::string()));
        }
    Column2* plain = this;
    if (kinds.whole) {
        addToGroup(group, FillValueUndo2::createWithValue([self] { self->labelDirty = 1; }, false, false));
        addToGroup(group, FillValueUndo2::createWithValue([plain] { plain->requestRegeneration(); }, false, false));
        addToGroup(group, FillValueUndo2::createWithValue([plain] { plain->markRenderDataDirty(); }, false, false));
        addToGroup(group, stateRecord(this));
        return;
    }
    if (kinds.builtInItems) {
        addToGroup(group, FillValueUndo2::createWithValue([plain] { plain->requestRegeneration(); }, false, false));
        for (RebarBatch* bars : {airOutlets, holdingParts, mj2Parts, mj3Parts})
            recordBarGroupState(group, bars);
        addToGroup(group, ModifyUndo2<std::string>::make([plain] { return plain->builtInsText(); },
                                                         [plain](const std::string& text) { plain->setBuiltInsText(text); },
                                                         std::string()));
    }
    if (kinds.render)
        addToGroup(group, FillValueUndo2::createWithValue([self] { self->markRenderDataDirty(); }, false, false));
    if (kinds.verticalBars[0] || kinds.verticalBars[1] || kinds.verticalBars[2])
        for (RebarBatch* bars : {verticalCornerBars, verticalBSideBars, verticalHSideBars, verticalAddedBars})
            recordBarGroupState(group, bars);
    if (kinds.hoopBars)
        for (RebarBatch* bars : {hoops, addedHoops})
            recordBarGroupState(group, bars);
    if (kinds.ringBars)
        recordBarGroupState(group, liftingRings);
}

}  // namespace zel
