/*
 * Edits the table rows read from a slab sheet and derives lengths and truss bars from them. Bar
 * and truss rows each have their own list, while embedded-part rows lie in three groups addressed
 * by one running index. Inserting and deleting both turn that index into a group and a position
 * through the same helper, so the order of the groups must stay the same for both.
 */
#include "reverse/TabPhaseResoult.h"

#include <algorithm>

#include "geometry/SingleLine.h"
#include "rebar/walkingReinforcement.h"
#include "vorn/core/Image.h"

namespace zel {

namespace {

void addKeywordTo(std::vector<RowKeyword>& keywords, const std::string& text, uint64_t kindFlags)
{
    // A text is kept once; adding it again merges the flags, so 1 and then 4 leaves 5.
    for (RowKeyword& k : keywords)
        if (k.text == text) {
            k.kindFlags |= kindFlags;
            return;
        }
    keywords.push_back({text, kindFlags});
}

// The embedded-part group holding combined row index i, and i within it; null when past the end.
std::vector<std::shared_ptr<embedInfo>>* embedGroupOf(TabPhaseResoult& r, size_t& i)
{
    // With group sizes 2, 3 and 1, index 4 becomes position 2 in the second group. The caller's
    // index is changed even when null is returned.
    for (auto* group : {&r.embeds1, &r.embeds2, &r.embeds3}) {
        if (i < group->size())
            return group;
        i -= group->size();
    }
    return nullptr;
}

}  // namespace

float rebarRebuildInfo::formulaLength() const
{
    float sum = 0;
    // Multipliers are in hundredths. Diameter 10 with multiD 12.5, an additional 50 and one
    // segment of 100 x 3000 give (125 + 50 + 3000) * 0.001 = 3.175.
    for (const Segment& s : segments)
        sum += float(s.multiplierX100) * float(s.lengthMm) * 0.01f;
    return (float(diameterMm) * multiD + (float(additionalLength) + sum)) * 0.001f;
}

rebarInfo::rebarInfo() = default;
rebarInfo::~rebarInfo() = default;
// Copies member by member, so a copied row shares an already built trussBar with its source.
rebarInfo::rebarInfo(const rebarInfo&) = default;
rebarInfo& rebarInfo::operator=(const rebarInfo&) = default;

void rebarInfo::addKeyword(const std::string& text, uint64_t kindFlags)
{
    addKeywordTo(keywords, text, kindFlags);
}

void embedInfo::addKeyword(const std::string& text, uint64_t kindFlags)
{
    addKeywordTo(keywords, text, kindFlags);
}

// The new row goes after index; a negative, last or too large index appends it.
void TabPhaseResoult::insertTableRow(int32_t rowType, int32_t index)
{
    if (rowType == 1 || rowType == 2) {
        auto row = std::make_shared<rebarInfo>();
        row->grade = 1;
        auto& list = rowType == 1 ? rebars : trusses;
        if (rowType == 2)
            row->kind = 3;
        if (index >= 0 && size_t(index) + 1 < list.size())
            list.insert(list.begin() + index + 1, std::move(row));
        else
            list.push_back(std::move(row));
        return;
    }
    if (rowType < 3 || rowType > 5)
        return;
    auto row = std::make_shared<embedInfo>();
    // The group holding the index takes the row, whatever the row type; the type picks the group
    // only when appending.
    if (index >= 0 && size_t(index) + 1 < embedRowCount()) {
        size_t i = size_t(index);
        auto* group = embedGroupOf(*this, i);
        group->insert(group->begin() + std::ptrdiff_t(i) + 1, std::move(row));
        return;
    }
    auto* group = rowType == 3 ? &embeds1 : rowType == 4 ? &embeds2 : &embeds3;
    group->push_back(std::move(row));
}

bool TabPhaseResoult::deleteTableRow(int32_t rowType, int32_t index)
{
    // Refused before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0)
        return false;
    if (rowType == 1 || rowType == 2) {
        auto& list = rowType == 1 ? rebars : trusses;
        if (size_t(index) >= list.size())
            return false;
        list.erase(list.begin() + index);
        return true;
    }
    size_t i = size_t(index);
    auto* group = embedGroupOf(*this, i);
    if (!group)
        return false;
    group->erase(group->begin() + std::ptrdiff_t(i));
    return true;
}

std::shared_ptr<PlateInfo> makePlateInfo() { return std::make_shared<PlateInfo>(); }

std::shared_ptr<TabPhaseResoult> makeAttachedDataRecord()
{
    auto record = std::make_shared<TabPhaseResoult>();
    record->plate = makePlateInfo();
    return record;
}

std::shared_ptr<walkingReinforcement> trussBarOfSetting(rebarInfo& row)
{
    if (!(row.unitLength >= 0.049f))
        return nullptr;
    // Built once per row and then reused, so later changes to the row's length or type do not
    // reach it while trussBar is set. A spec name takes precedence over the type number.
    if (!row.trussBar) {
        auto bar = std::make_shared<walkingReinforcement>(nullptr);
        bar->setPathPoints({{VORN::Vector3(0, 0, 0), row.unitLength}});
        if (!row.trussSpec.empty()) {
            bar->setSpecName(row.trussSpec);
        } else if (bar->typeIndex != row.trussType) {
            bar->setTypeIndex(row.trussType);
        }
        row.trussBar = std::move(bar);
    }
    return row.trussBar;
}

}  // namespace zel
