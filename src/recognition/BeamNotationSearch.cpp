/*
 * Turns the labels tied to beams into Beam2D_Data records, names each labelled beam after its
 * record and moves the used records into the property library. buildBeamSettings makes a base
 * record and variants per name, then finds or adds a matching record per beam, and prefixes the
 * used names last. The recognized list, its name index and the two maps of users, keyed by record
 * address, are one shared state and have to change together. storePendingBeamSettings comes after
 * the searches: it can purge the library, then stores and empties each pending search.
 */
#include "recognition/BeamNotationSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSettings.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

// Only A to Z change. The bytes of a multi-byte UTF-8 character fall outside that range, so names
// with other letters stay intact.
std::string asciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Combines what the texts of a label state; the number of set bits later serves as the measure of
// how much the label says.
uint32_t unionFlags(const std::vector<std::shared_ptr<UniformSetting>>& label)
{
    uint32_t flags = 0;
    for (const auto& text : label)
        if (text)
            flags |= text->flags;
    return flags;
}

// The name the label's first text carries without its span count; empty when it has none.
std::string labelName(const std::vector<std::shared_ptr<UniformSetting>>& label)
{
    // Only the first text is asked for a name; one carried by a later text of the label does not
    // count.
    if (label.empty() || !label.front() || !(label.front()->flags & UniformSetting::hasName))
        return {};
    return VORN::UTFString(nameWithoutSpans(label.front()->name.asWStr())).asUTF8();
}

void applyLabel(Beam2D_Data& record, const std::vector<std::shared_ptr<UniformSetting>>& label, bool placeUnplaced)
{
    for (const auto& text : label)
        if (text)
            applyNotation(record, *text, placeUnplaced);
}

bool isBarRadius(float r) { return r > 0.0f && r < 0.0202f; }
bool isHoopSpacing(float s) { return s >= 0.0499f && s <= 0.6001f; }

// Values a record without a grade for a bar kind borrows from a record that has one; the
// borrower's grades stay unset, so a later lender overrides an earlier one.
void borrowBarValues(Beam2D_Data& start, const Beam2D_Data& lender)
{
    // Grade 4 means no grade. Each bar kind is decided on its own, and each number is checked on
    // its own, so one value out of range leaves just that field of the borrower as it was.
    if (start.rebarIntensity_Top == 4 && lender.rebarIntensity_Top != 4) {
        if (isBarRadius(lender.rebarRadius_Top))
            start.rebarRadius_Top = lender.rebarRadius_Top;
        if (lender.rebarCount_Top >= 2 && lender.rebarCount_Top <= 24)
            start.rebarCount_Top = lender.rebarCount_Top;
        if (lender.rebarCount_Top_UnExtended >= 0 && lender.rebarCount_Top_UnExtended <= 20)
            start.rebarCount_Top_UnExtended = lender.rebarCount_Top_UnExtended;
    }
    if (start.rebarIntensity_Bottom == 4 && lender.rebarIntensity_Bottom != 4) {
        if (isBarRadius(lender.rebarRadius_Bottom))
            start.rebarRadius_Bottom = lender.rebarRadius_Bottom;
        if (lender.rebarCount_Bottom >= 2 && lender.rebarCount_Bottom <= 24)
            start.rebarCount_Bottom = lender.rebarCount_Bottom;
        if (lender.rebarCount_Bottom_UnExtended >= 0 && lender.rebarCount_Bottom_UnExtended <= 20)
            start.rebarCount_Bottom_UnExtended = lender.rebarCount_Bottom_UnExtended;
    }
    if (start.rebarIntensity_Twist == 4 && lender.rebarIntensity_Twist != 4) {
        if (isBarRadius(lender.rebarRadius_Twist))
            start.rebarRadius_Twist = lender.rebarRadius_Twist;
        if (lender.rebarCount_Twist >= 0 && lender.rebarCount_Twist <= 16)
            start.rebarCount_Twist = lender.rebarCount_Twist;
        start.isTwistMatchTwist = lender.isTwistMatchTwist;
    }
    if (start.rebarIntensity_Hoop == 4 && lender.rebarIntensity_Hoop != 4) {
        if (isBarRadius(lender.rebarRadius_Hoop))
            start.rebarRadius_Hoop = lender.rebarRadius_Hoop;
        if (isHoopSpacing(lender.rebarSpace_Hoop))
            start.rebarSpace_Hoop = lender.rebarSpace_Hoop;
        if (isHoopSpacing(lender.rebarSpaceDensty_Hoop))
            start.rebarSpaceDensty_Hoop = lender.rebarSpaceDensty_Hoop;
        if (lender.rebarCount_HoopLimb >= 2 && lender.rebarCount_HoopLimb <= 6)
            start.rebarCount_HoopLimb = lender.rebarCount_HoopLimb;
    }
}

}  // namespace

// Picks at most one text whose unplaced bars are the bottom bars and moves those of all the others
// to the top. With a beam from (0, 0) to (6, 0), reading direction (1, 0) and widths of 2, texts
// at (2.5, -0.4) and (2.8, 0.4) both lie near the middle; they are on opposite sides, so the lower
// one, at -0.4, becomes the bottom.
void placeUnplacedBars(const std::vector<PlacedNotationText>& texts, double ax, double az, double bx, double bz)
{
    std::vector<const PlacedNotationText*> unplaced;
    for (const auto& t : texts)
        if (t.record && (t.record->flags & UniformSetting::hasUnplacedBars))
            unplaced.push_back(&t);
    if (unplaced.empty())
        return;
    // The first unplaced text sets the axes for all of them, so "lower" is meant as that text is
    // read, whichever way the beam was drawn. A zero or non-finite direction falls back to plan x.
    double c = unplaced.front()->dirX, s = unplaced.front()->dirZ;
    if (const double len = std::hypot(c, s); len > 1e-12 && std::isfinite(len)) {
        c /= len;
        s /= len;
    } else {
        c = 1;
        s = 0;
    }
    // along is the position in the reading direction, perp the signed distance across it; for
    // direction (1, 0) they are simply x and z.
    const auto along = [&](double x, double z) { return x * c + z * s; };
    const auto perp = [&](double x, double z) { return z * c - x * s; };
    const double mAlong = (along(ax, az) + along(bx, bz)) / 2;
    const double mPerp = (perp(ax, az) + perp(bx, bz)) / 2;
    const auto offAlong = [&](const PlacedNotationText* t) { return std::fabs(along(t->x, t->z) - mAlong); };
    const auto side = [&](const PlacedNotationText* t) {
        const double p = perp(t->x, t->z);
        return p < mPerp ? -1 : (p > mPerp ? 1 : 0);
    };
    // Texts on one side of the axis: the nearer along the beam first; on opposite sides: the
    // lower first. The rule is no strict ordering, so the first is found by one pass, not a sort.
    const auto before = [&](const PlacedNotationText* a, const PlacedNotationText* b) {
        if (side(a) == side(b))
            return offAlong(a) < offAlong(b);
        return perp(a->x, a->z) < perp(b->x, b->z);
    };
    const PlacedNotationText* bottom = nullptr;
    // First choice: texts whose distance from the beam's middle, measured along the reading
    // direction, is less than their own estimated width.
    for (const auto* t : unplaced)
        if (offAlong(t) < t->widthEstimate && (!bottom || before(t, bottom)))
            bottom = t;
    // When no text is near the middle, the nearest one on or below the axis is taken. If there is
    // none either, bottom stays null and all the bars go to the top.
    if (!bottom)
        for (const auto* t : unplaced)
            if (perp(t->x, t->z) <= mPerp && (!bottom || offAlong(t) < offAlong(bottom)))
                bottom = t;
    for (const auto* t : unplaced) {
        if (t == bottom)
            t->record->moveBarsToBottom();
        else
            t->record->moveBarsToTop();
    }
}

// Works in two passes: the labels of all beams first make the records per name, then each beam
// looks for its record among them. A beam whose own label is short can so take the values written
// at another beam of the same name.
void BeamNotationSearch::buildBeamSettings(const std::vector<BeamLabels>& beams, const std::string& floorRangeText)
{
    clearRecognized();
    using Label = std::vector<std::shared_ptr<UniformSetting>>;

    // Labels per name: those that say more than the name.
    std::map<std::string, std::vector<const Label*>> labelsOfName;
    // The map keeps pointers into beams, which stays unchanged during the call. Being sorted, it
    // has the base records added in name order.
    for (const BeamLabels& b : beams)
        for (const Label& label : b.labels)
            if (const std::string name = labelName(label);
                !name.empty() && (unionFlags(label) & ~UniformSetting::hasName) != 0)
                labelsOfName[name].push_back(&label);

    // Per name the richest label makes the base record; labels that end elsewhere make variants.
    for (auto& [name, labels] : labelsOfName) {
        // The label with the most flags set comes first, for example one with three bits before
        // one with two. The sort is stable, so among equals the label of the earlier beam makes
        // the base.
        std::stable_sort(labels.begin(), labels.end(), [](const Label* a, const Label* b) {
            return std::popcount(unionFlags(*a)) > std::popcount(unionFlags(*b));
        });
        // The shared pointer keeps the base record valid while adding variants makes the
        // recognized list grow.
        const auto base = findOrAddRecognized(name);
        applyLabel(*base, *labels.front(), true);
        for (size_t i = 1; i < labels.size(); ++i) {
            // A variant starts from the base, so a label that states only some values inherits the
            // rest; one that changes nothing adds no record.
            Beam2D_Data copy = *base;
            applyLabel(copy, *labels[i], true);
            if (!copy.sameParameters(*base))
                copyRecognizedValues(*findOrAddRecognized(makeUniqueRecognizedName(name)), copy);
        }
    }

    for (const BeamLabels& b : beams) {
        if (!b.beam || b.labels.empty())
            continue;
        std::string name;
        // The first label with a name decides, then the name brought by a leader, then a fixed
        // placeholder, so the record name is not empty.
        for (const Label& label : b.labels)
            if (name = labelName(label); !name.empty())
                break;
        if (name.empty())
            name = VORN::UTFString(b.leaderName).asUTF8();
        if (name.empty())
            name = "UNDefindKL";

        // A scratch record, not yet in the list: it takes all values of the record with exactly
        // this name or, without one, borrows bar values from records whose names contain it.
        Beam2D_Data start(name);
        if (const auto same = findRecognized(name)) {
            copyRecognizedValues(start, *same);
        } else {
            for (const auto& lender : findRecognizedContaining(name))
                borrowBarValues(start, *lender);
        }
        // The beam's own labels go on last, over the inherited values.
        for (const Label& label : b.labels)
            applyLabel(start, label, false);

        std::shared_ptr<Beam2D_Data> record;
        // Beams with equal parameters share a record, the first match in list order; otherwise a
        // new numbered one is added.
        for (const auto& candidate : findRecognizedContaining(name))
            if (candidate->sameParameters(start)) {
                record = candidate;
                break;
            }
        if (!record) {
            record = findOrAddRecognized(makeUniqueRecognizedName(name));
            copyRecognizedValues(*record, start);
        }
        assignBeam(record, b.beam);
    }
    // Prefixing has to wait until all beams are done, because the lookups above use the bare
    // names.
    prefixFloorNames(floorRangeText);
}

std::shared_ptr<Beam2D_Data> BeamNotationSearch::findRecognized(const std::string& name) const
{
    const int i = recognizedIndex(name);
    return i < 0 ? nullptr : recognized[static_cast<size_t>(i)];
}

void BeamNotationSearch::indexRecognizedNames() const
{
    // Rebuilds the name index and the record count per stem from the list. When two records share
    // a name, emplace keeps the position of the first.
    positionOfName.clear();
    recordsOfStem.clear();
    for (size_t i = 0; i < recognized.size(); ++i)
        if (recognized[i]) {
            positionOfName.emplace(recognized[i]->name, i);
            ++recordsOfStem[stripNumericSuffix(recognized[i]->name)];
        }
    // Empty entries are counted too, since this number is compared with the size of the list. A
    // rename leaves the size alone and goes unnoticed, so whoever renames a record must call this
    // function.
    indexedCount = recognized.size();
}

const std::unordered_map<std::string, size_t>& BeamNotationSearch::recognizedNames() const
{
    // Records are only appended between the renamings, which reindex; a list of another length
    // was changed from outside.
    if (indexedCount != recognized.size())
        indexRecognizedNames();
    return positionOfName;
}

int BeamNotationSearch::recognizedIndex(const std::string& name) const
{
    const auto& names = recognizedNames();
    const auto it = names.find(name);
    return it == names.end() ? -1 : static_cast<int>(it->second);
}

std::shared_ptr<Beam2D_Data> BeamNotationSearch::findOrAddRecognized(const std::string& name)
{
    if (auto found = findRecognized(name))
        return found;
    recognized.push_back(std::make_shared<Beam2D_Data>(name));
    // The lookup above has already brought the index up to date, so adding this one entry and the
    // new count is enough and the next lookup need not rebuild it.
    positionOfName.emplace(name, recognized.size() - 1);
    ++recordsOfStem[stripNumericSuffix(name)];
    indexedCount = recognized.size();
    return recognized.back();
}

// Finds by substring, ignoring ASCII case, and keeps list order: "KL1" also finds "WKL1" and
// "KL10".
std::vector<std::shared_ptr<Beam2D_Data>> BeamNotationSearch::findRecognizedContaining(const std::string& text) const
{
    const std::string wanted = asciiLower(text);
    std::vector<std::shared_ptr<Beam2D_Data>> out;
    for (const auto& r : recognized)
        if (r && asciiLower(r->name).find(wanted) != std::string::npos)
            out.push_back(r);
    return out;
}

std::string BeamNotationSearch::makeUniqueRecognizedName(const std::string& name) const
{
    // This call must come before recordsOfStem is read, as it refreshes both maps when the list
    // has changed.
    const auto& names = recognizedNames();
    const std::string base = stripNumericSuffix(name);
    const bool stemTaken = recordsOfStem.count(base) != 0;
    // With the stem "KL1" in use the first candidate is "KL1_2", then "KL1_3"; with the stem
    // unused it is "KL1_1".
    for (uint64_t n = stemTaken ? 2 : 1;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (names.count(candidate) == 0)
            return candidate;
    }
}

void BeamNotationSearch::assignBeam(const std::shared_ptr<Beam2D_Data>& record, const std::shared_ptr<SearchResult>& beam)
{
    if (!record || !beam)
        return;
    beam->setBeamSettingName(record->name);
    // The key is the record's address, which stays valid as long as the recognized list holds the
    // record.
    beamsOfRecord[record.get()].push_back(beam);
}

const std::vector<std::shared_ptr<SearchResult>>& BeamNotationSearch::beamsOf(const Beam2D_Data& record) const
{
    // The shared empty list lets a record without users be asked by reference, without adding an
    // entry to the map.
    static const std::vector<std::shared_ptr<SearchResult>> none;
    const auto it = beamsOfRecord.find(&record);
    return it == beamsOfRecord.end() ? none : it->second;
}

void BeamNotationSearch::assignItem(const std::shared_ptr<Beam2D_Data>& record, const std::shared_ptr<UniformSetting>& item)
{
    if (!record || !item)
        return;
    item->name = VORN::UTFString(record->name);
    itemsOfRecord[record.get()].push_back(item);
}

const std::vector<std::shared_ptr<UniformSetting>>& BeamNotationSearch::itemsOf(const Beam2D_Data& record) const
{
    static const std::vector<std::shared_ptr<UniformSetting>> none;
    const auto it = itemsOfRecord.find(&record);
    return it == itemsOfRecord.end() ? none : it->second;
}

bool BeamNotationSearch::isUsed(const Beam2D_Data& record) const
{
    return !beamsOf(record).empty() || !itemsOf(record).empty();
}

void BeamNotationSearch::renameUsers(const Beam2D_Data& record)
{
    for (const auto& beam : beamsOf(record))
        beam->setBeamSettingName(record.name);
    for (const auto& item : itemsOf(record))
        item->name = VORN::UTFString(record.name);
}

// A range text of "3" turns "KL1" into "3F_KL1". Unused records keep their bare names. A second
// call would prefix again, so it runs once per build.
void BeamNotationSearch::prefixFloorNames(const std::string& floorRangeText)
{
    for (const auto& record : recognized) {
        if (!record || !isUsed(*record))
            continue;
        record->name = floorRangeText + "F_" + record->name;
        renameUsers(*record);
    }
    indexRecognizedNames();
}

void BeamNotationSearch::clearRecognized()
{
    recognized.clear();
    // The user maps go together with the records: a new record could get the address of a deleted
    // one and would inherit its users.
    beamsOfRecord.clear();
    itemsOfRecord.clear();
    indexRecognizedNames();
}

void clearBeamSettingNames(BPCSearch& results)
{
    for (const auto& beam : results.list(4))
        if (beam && !beam->hidden)
            beam->setBeamSettingName({});
}

namespace {

// The record an earlier search made for a recognised name, to be taken over by this one: made by a
// search, of the same name stem, and not taken by another record of this store.
std::shared_ptr<Beam2D_Data> earlierSearchRecord(const PropertyLibrary& library, const std::string& recognizedName,
                                                 const std::set<std::string>& taken)
{
    const std::string stem = nameStem(recognizedName);
    for (const auto& record : library.snapshot()) {
        auto beam = std::dynamic_pointer_cast<Beam2D_Data>(record);
        // Several records of one search can share a stem; taken stops the second from overwriting
        // the library record the first has just claimed.
        if (beam && beam->madeBySearch && !taken.count(beam->name) && nameStem(beam->name) == stem)
            return beam;
    }
    return nullptr;
}

}  // namespace

void storeRecognizedBeamSettings(BeamNotationSearch& search)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
    std::set<std::string> taken;
    for (const auto& record : search.recognized) {
        if (!record || (search.beamsOf(*record).empty() && search.itemsOf(*record).empty()))
            continue;
        // A search run again takes over the record it made before, so that every run does not
        // leave one more copy of the same setting under the next free number.
        std::string name;
        // If no earlier record is found or editRecord returns false, the other branch stores a new
        // record.
        if (const auto earlier = earlierSearchRecord(library, record->name, taken);
            earlier && library.editRecord(earlier->name, [&](propertyBase& target) {
                auto& beam = static_cast<Beam2D_Data&>(target);
                copyRecognizedValues(beam, *record);
                beam.madeBySearch = true;
            })) {
            name = earlier->name;
        } else {
            // A finished record goes in, so no reader of the library sees it with default values.
            auto stored = std::make_shared<Beam2D_Data>(library.makeUniqueName(record->name));
            copyRecognizedValues(*stored, *record);
            stored->madeBySearch = true;
            // The name is read from the record the library returns, not from the one passed in, so
            // the users below get the name that is really stored.
            name = library.insertIfAbsent(stored)->name;
        }
        taken.insert(name);
        // The library name can differ from the recognised one, so all users are renamed before the
        // store is emptied and the links are lost.
        for (const auto& beam : search.beamsOf(*record))
            beam->setBeamSettingName(name);
        for (const auto& item : search.itemsOf(*record))
            item->name = VORN::UTFString(name);
    }
    search.clearRecognized();
    search.recordsPending = false;
}

std::vector<BeamNotationSearch*> storePendingBeamSettings(const std::vector<BeamNotationSearch*>& searches, bool purge)
{
    std::vector<BeamNotationSearch*> pending;
    for (BeamNotationSearch* search : searches)
        if (search && search->recordsPending)
            pending.push_back(search);
    // With nothing pending the function ends before the purge, so the library is left untouched.
    if (pending.empty())
        return pending;
    // Only what earlier searches made and nothing uses goes; a setting the user made stays until
    // the user deletes it, used or not.
    if (purge)
        getPropertyLibrary(kPropertyBeamSection).purgeUnused([](const propertyBase& record) {
            const auto* beam = dynamic_cast<const Beam2D_Data*>(&record);
            return beam && beam->madeBySearch;
        });
    for (BeamNotationSearch* search : pending)
        storeRecognizedBeamSettings(*search);
    return pending;
}

}  // namespace zel
