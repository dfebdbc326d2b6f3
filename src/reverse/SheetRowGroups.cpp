// Identical rows of all sheets numbered alike (bills of materials list each bar once), and the
// user's links from truss type texts applied to the truss rows with their truss bars.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/SingleLine.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/ParmTabSearchProssor.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

namespace {

constexpr uint32_t kGroupingSeed = 982448743u;

uint32_t hashBytes(const void* data, size_t size)
{
    uint32_t out = 0;
    VORN::MurmurHash3_x86_32(data, int(size), kGroupingSeed, &out);
    return out;
}

uint32_t hashInt(int32_t v)
{
    unsigned char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>((uint32_t(v) >> (8 * i)) & 0xff);
    return hashBytes(b, 4);
}

uint32_t chain(uint32_t k, uint32_t x)
{
    unsigned char b[8];
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<unsigned char>((k >> (8 * i)) & 0xff);
        b[4 + i] = static_cast<unsigned char>((x >> (8 * i)) & 0xff);
    }
    return hashBytes(b, 8);
}

int32_t encodeNumber(float q) { return int32_t(std::lround(double(q) * 1000.0)) + 32000; }

void appendInt(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); }

void appendText(std::string& s, const std::string& t)
{
    appendInt(s, int32_t(t.size()));
    s += t;
}

}  // namespace

void hashRowsForGrouping(const std::vector<std::shared_ptr<rebarInfo>>& rows, std::vector<RowGroupKey>& out, bool isTruss)
{
    for (const auto& rowPtr : rows) {
        if (!rowPtr)
            continue;
        rebarInfo& row = *rowPtr;
        RowGroupKey entry;
        entry.row = &row;
        uint32_t k = 0;
        k = chain(k, hashInt(encodeNumber(row.unitLength)));
        appendInt(entry.exact, encodeNumber(row.unitLength));
        if (isTruss) {
            if (!row.trussSpec.empty()) {
                k = chain(k, hashBytes(row.trussSpec.data(), row.trussSpec.size()));
                appendText(entry.exact, row.trussSpec);
            } else {
                k = chain(k, hashInt(row.trussType));
                appendInt(entry.exact, row.trussType);
            }
        } else {
            k = chain(k, hashInt(encodeNumber(row.radius)));
            int32_t vertices = 0;
            for (const SingleLine& line : row.sketchLines)
                vertices += int32_t(line.vertices.size());
            k = chain(k, hashInt(encodeNumber(float(vertices))));
            k = chain(k, hashInt(encodeNumber(float(row.sketchTexts.size()))));
            // The labels in reading order, on a copy: the row keeps its own order.
            std::vector<const textItem*> labels;
            for (const auto& t : row.sketchTexts)
                if (t)
                    labels.push_back(t.get());
            std::stable_sort(labels.begin(), labels.end(), [](const textItem* a, const textItem* b) {
                if (std::fabs(a->x - b->x) <= 0.001f)
                    return a->z < b->z;
                return a->x < b->x;
            });
            appendInt(entry.exact, row.grade);
            appendInt(entry.exact, encodeNumber(row.radius));
            appendInt(entry.exact, vertices);
            appendInt(entry.exact, int32_t(labels.size()));
            for (const textItem* t : labels) {
                k = chain(k, hashBytes(t->text.data(), t->text.size()));
                appendText(entry.exact, t->text);
            }
        }
        entry.key = k;
        out.push_back(std::move(entry));
    }
}

void assignGroupNumbers(std::vector<RowGroupKey>& pairs)
{
    // By key (as a signed number); rows of one key that differ (another grade, or a collision of
    // the hash) form groups of their own.
    std::stable_sort(pairs.begin(), pairs.end(), [](const RowGroupKey& a, const RowGroupKey& b) {
        if (int32_t(a.key) != int32_t(b.key))
            return int32_t(a.key) < int32_t(b.key);
        return a.exact < b.exact;
    });
    int32_t group = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i == 0 || pairs[i].key != pairs[i - 1].key || pairs[i].exact != pairs[i - 1].exact)
            ++group;
        pairs[i].row->groupNo = group;
    }
}

void ParmTabSearchProssor::numberIdenticalRows()
{
    std::vector<RowGroupKey> rebarKeys, trussKeys;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        hashRowsForGrouping(sheet->result->rebars, rebarKeys, false);
        hashRowsForGrouping(sheet->result->trusses, trussKeys, true);
    }
    assignGroupNumbers(rebarKeys);
    assignGroupNumbers(trussKeys);
}

void ParmTabSearchProssor::applyTrussTypeLinks()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& rowPtr : sheet->result->trusses) {
            if (!rowPtr)
                continue;
            rebarInfo& row = *rowPtr;
            if (const auto link = trussCodes.find(row.name); link != trussCodes.end()) {
                row.trussType = link->second.code;
                row.trussSpec = link->second.text;
            }
            if (!(row.unitLength > 0))
                continue;
            const std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(row);
            if (!bar)
                continue;
            if (!row.trussSpec.empty())
                bar->setSpecName(row.trussSpec);
            else if (bar->typeIndex != row.trussType)
                bar->setTypeIndex(row.trussType);
            bar->updateGeometry();
            row.unitWeight = bar->computeWeight(-1);
            row.totalWeight = float(row.count) * row.unitWeight;
            row.totalLength = float(row.count) * row.unitLength;
        }
    }
}

}  // namespace zel
