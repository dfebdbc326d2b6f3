// Column drawing settings from a GFC column's bar layout: the bars are snapped onto a grid of
// rows and columns whose pitch is estimated from the gaps between them.
#include "gfc/GFC_IO_Import.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "catalogue/Column2D_Data.h"
#include "foundation/Utf8Text.h"
#include "gfc/ElementKinds.h"

namespace zel {

namespace {

// One point bar of the column, with lengths in metres. The row and col fields are filled twice:
// first with the offset from the first sorted bar in steps of the largest diameter, for the gap
// search, then with the bar's cell in the estimated grid.
struct ColumnBar {
    int32_t count = 0;
    int32_t grade = 4;
    int id = 0;
    int row = 0;
    int col = 0;
    float radius = 0;
    float x = 0;
    float y = 0;
};

// Insertion sort: the orderings below compare with tolerances and are not strict weak orders,
// which std::sort must not be given.
template <class T, class Less>
void toleranceSort(std::vector<T>& items, Less less)
{
    // Starts at 1, so an empty or one-element list is left as it is. An item moves only past
    // neighbours it is strictly less than, so ties keep the order they came in.
    for (size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        size_t j = i;
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

// Needs the lines in ascending order. A value above the last line gives lines.size(), and a value
// exactly on a line gives that line's own index, so after the caller subtracts 1 it belongs to the
// cell below the line.
size_t firstLineAtOrAbove(const std::vector<float>& lines, float v)
{
    return size_t(std::lower_bound(lines.begin(), lines.end(), v) - lines.begin());
}

// Compares metres with a tolerance of a tenth of a millimetre, so float rounding alone does not
// count as a change and does not trigger another layout.
bool differs(float a, float b) { return std::fabs(a - b) > 1e-4f; }

// Hoops are given as indices into the bars, so those built for an earlier set of bars mean nothing
// after the count or the positions change. They are dropped before the hoop around the bars is
// added again.
void rebuildTiesFromScratch(Column2D_Data& record)
{
    record.hoops.clear();
    record.addHoopAroundBars(true);
}

}  // namespace

// Gives null unless the outline has four points, there are at least five bars and the gap search
// finds a pitch both ways. Other values that are out of range do not stop the import: the record
// keeps its own value or takes a fallback. The order matters: size and counts go in first because
// they call relayout, then the measured positions, and the ties last because they index into those
// positions.
std::shared_ptr<Column2D_Data> GFC_IO_Import::makeColumnSetting(const GFC_IO_Import& importer,
                                                                const GFCIO::Column& column,
                                                                const ElementSection& section)
{
    if (section.outline.size() != 4)
        return nullptr;

    std::vector<ColumnBar> bars;
    bars.reserve(column.pointBars.size());
    float D = 0;
    for (const GFCIO::PointBar& pb : column.pointBars) {
        // Diameters and coordinates arrive in millimetres. A diameter of 25 gives a radius of
        // 0.0125 here and 0.025 for D.
        const BarSpec spec = parseRebarSpecText(pb.barInfo, false, &importer.gradeLetters);
        bars.push_back({spec.count, spec.grade, pb.id, 0, 0, float(spec.diameter) * 0.0005f, float(pb.x * 0.001),
                        float(pb.y * 0.001)});
        D = std::max(D, float(spec.diameter) * 0.001f);
    }
    if (bars.size() < 5)
        return nullptr;
    // D, the thickest diameter, is the row tolerance, the step of the offsets and the step of the
    // gap threshold. The lower limit keeps the division by D defined when no bar text gives a
    // diameter.
    D = std::max(D, 0.005f);

    auto record = std::make_shared<Column2D_Data>(toUtf8(section.name));

    // Section and orientation: the longer side is H; the bars turn with the section when their
    // layout is long the other way.
    const auto extent = [](auto begin, auto end, auto get) {
        // Reads the first element before the loop, so the range must not be empty. The checks for
        // four outline points and five bars above ensure that.
        float lo = get(*begin), hi = lo;
        for (auto it = begin; it != end; ++it) {
            lo = std::min(lo, get(*it));
            hi = std::max(hi, get(*it));
        }
        return hi - lo;
    };
    const float v = extent(section.outline.begin(), section.outline.end(), [](const VORN::Vector2& p) { return p.x; });
    const float u = extent(section.outline.begin(), section.outline.end(), [](const VORN::Vector2& p) { return p.y; });
    const float bx = extent(bars.begin(), bars.end(), [](const ColumnBar& b) { return b.x; });
    const float by = extent(bars.begin(), bars.end(), [](const ColumnBar& b) { return b.y; });
    // An outline with v = 0.6 and u = 0.4 whose bars also spread along x keeps p = 0.4 and q =
    // 0.6, so the bars are turned. If the bars already spread along y, the swap makes p the larger
    // and the bars stay. Both ways B is 0.4 and H is 0.6.
    float p = u, q = v;
    if ((u < v && bx < by) || (v < u && by < bx))
        std::swap(p, q);
    float B, H;
    if (p < q) {
        // A quarter turn clockwise: a bar at (0.25, 0.1) goes to (0.1, -0.25).
        for (ColumnBar& b : bars)
            b = {b.count, b.grade, b.id, b.row, b.col, b.radius, b.y, -b.x};
        B = p;
        H = q;
    } else {
        B = q;
        H = p;
    }
    const bool sameSize = !differs(B, record->size_x) && !differs(H, record->size_y);
    // Sides from 0.2 to 1.5 are accepted, with a small margin for rounding. Outside that the
    // record keeps the size it was created with, and the bars are still evaluated.
    const bool inRange = B >= 0.1999f && B <= 1.5001f && H >= 0.1999f && H <= 1.5001f;
    if (!sameSize && inRange) {
        record->size_x = B;
        record->size_y = H;
        record->relayout();
    }

    // Rows from the lowest, each row from the left.
    toleranceSort(bars, [D](const ColumnBar& a, const ColumnBar& b) {
        // Heights less than D apart count as one row, so a row drawn slightly uneven is still
        // ordered by x.
        const float dy = std::fabs(a.y - b.y);
        return dy < D ? a.x < b.x : a.y < b.y;
    });
    // Copies, because the cells are sorted and moved later. They stand for two opposite corners of
    // the bar layout, and the outer bars take their coordinates from them.
    const ColumnBar first = bars.front();
    const ColumnBar last = bars.back();
    for (size_t k = 1; k < bars.size(); ++k) {
        // With D = 0.025 a bar 0.2 to the right of the first gets col 8. The first bar itself
        // keeps 0 and 0.
        bars[k].col = int(std::lround((bars[k].x - first.x) / D));
        bars[k].row = int(std::lround((bars[k].y - first.y) / D));
    }

    // Gap search: the threshold drops by D per pass until both directions show two gaps. A
    // layout whose bars share one position in a direction never gets there, so the search
    // stops when the threshold is used up or a pass finds nothing new; such a layout, and one
    // without a gap in a direction, gives no record.
    float T = 3 * D;
    int i = 0, j = 0;
    float sumX = 0, sumY = 0;
    for (;;) {
        const int before = i + j;
        int lastCol = 0, lastRow = 0;
        float fx = first.x, fy = first.y;
        for (size_t k = 1; k < bars.size(); ++k) {
            const ColumnBar& b = bars[k];
            // A gap counts when the bar lies beyond the last counted position by more than T. The
            // higher rows start again at the left, and the col test passes over their bars until
            // one lies further right than the last counted one.
            if (b.col > lastCol && b.x - fx > T) {
                lastCol = b.col;
                sumX += b.x - fx;
                ++i;
                fx = b.x;
            }
            if (b.row > lastRow && b.y - fy > T) {
                lastRow = b.row;
                sumY += b.y - fy;
                ++j;
                fy = b.y;
            }
        }
        // Five bars are the fewest that get here, and they take a single pass, after which one gap
        // in each direction is enough.
        if ((i > 1 && j > 1) || bars.size() < 6)
            break;
        T -= D;
        if (T <= 0 || i + j == before)
            return nullptr;
    }
    if (i == 0 || j == 0)
        return nullptr;

    // The lines start half a pitch before the first bar, so they run between the bars. With rows
    // at 0, 0.2 and 0.4 the pitch is 0.2 and the lines are -0.1, 0.1 and 0.3, which puts the bars
    // in rows 0, 1 and 2.
    const float gx = sumX / float(i), gy = sumY / float(j);
    std::vector<float> xLines{first.x - gx / 2}, yLines{first.y - gy / 2};
    for (int k = 0; k < i; ++k)
        xLines.push_back(xLines.back() + gx);
    for (int k = 0; k < j; ++k)
        yLines.push_back(yLines.back() + gy);
    for (ColumnBar& b : bars) {
        b.col = int(firstLineAtOrAbove(xLines, b.x)) - 1;
        b.row = int(firstLineAtOrAbove(yLines, b.y)) - 1;
    }
    // Moves the lines by half a pitch from the cell borders onto the expected bar positions, -0.1
    // becoming 0 in the example above. This must wait until the cells are assigned.
    for (float& x : xLines)
        x += gx / 2;
    for (float& y : yLines)
        y += gy / 2;

    using Row = std::map<int, std::vector<ColumnBar>>;
    // The maps keep rows from the lowest and cells from the left. Empty cells have no entry, so
    // the code below goes by the order and number of entries and not by the key values.
    std::map<int, Row> cells;
    for (const ColumnBar& b : bars)
        cells[b.row][b.col].push_back(b);

    // A row can hold more cells than there are lines, since bars may fall before the first or
    // after the last one. Indices past the end use the last line.
    const auto lineAt = [](const std::vector<float>& lines, size_t k) { return lines[std::min(k, lines.size() - 1)]; };
    // Representative of a cell: its first bar after sorting by the distance to its lines.
    const auto snapOuterRow = [&](Row& row, float yLine, float yValue) {
        size_t k = 0;
        for (auto it = row.begin(); it != row.end(); ++it, ++k) {
            auto& cell = it->second;
            const float xLine = lineAt(xLines, k);
            toleranceSort(cell, [&](const ColumnBar& a, const ColumnBar& b) {
                // The distance to the row line decides first. Bars whose distances differ by at
                // most 0.01 count as equally near, and the one closer to the column line wins.
                const float da = std::fabs(a.y - yLine), db = std::fabs(b.y - yLine);
                if (std::fabs(da - db) <= 0.01f)
                    return std::fabs(a.x - xLine) < std::fabs(b.x - xLine);
                return da < db;
            });
            // Only the representative is moved. The end cells take the x of the first and last
            // bar, so the outer corners form a true rectangle even if the drawn bars are slightly
            // off.
            cell.front().y = yValue;
            if (it == row.begin())
                cell.front().x = first.x;
            if (std::next(it) == row.end())
                cell.front().x = last.x;
        }
    };
    auto r0 = cells.begin();
    auto rn = std::prev(cells.end());
    snapOuterRow(r0->second, yLines.front(), first.y);
    if (cells.size() >= 2)
        snapOuterRow(rn->second, yLines.back(), last.y);
    size_t rowNumber = 1;
    for (auto it = std::next(r0); it != rn && it != cells.end(); ++it, ++rowNumber) {
        const float yLine = lineAt(yLines, rowNumber);
        for (auto c = it->second.begin(); c != it->second.end(); ++c) {
            const bool firstCell = c == it->second.begin();
            const float ref = firstCell ? xLines.front() : xLines.back();
            toleranceSort(c->second, [&](const ColumnBar& a, const ColumnBar& b) {
                const float da = std::fabs(a.x - ref), db = std::fabs(b.x - ref);
                if (std::fabs(da - db) <= 0.01f)
                    return std::fabs(a.y - yLine) < std::fabs(b.y - yLine);
                return da < db;
            });
            c->second.front().x = firstCell ? first.x : last.x;
        }
    }

    // Counts.
    const int rows = int(cells.size());
    const int alongH = rows > 2 ? rows : 2;
    const auto innerCells = [](const Row& row) { return row.size() > 2 ? int(row.size()) - 2 : 0; };
    // Both corner bars plus the inner cells of the fuller outer row: four cells give two inner
    // ones and so 4.
    const int alongB = 2 + std::max(innerCells(r0->second), innerCells(rn->second));
    // Bars per position start at 1 and grades at -1, which stands for no bar seen. Several bars at
    // one position show either as several bars in a cell or as a count in the bar text, so the
    // larger of the two is used.
    int perCorner = 1, cornerGrade = -1;
    int perB = 1, bGrade = -1;
    int perH = 1, hGrade = -1;
    for (auto row : {r0, rn}) {
        const Row& r = row->second;
        const auto& firstCell = r.begin()->second;
        const auto& lastCell = std::prev(r.end())->second;
        perCorner = std::max({perCorner, int(firstCell.size()), int(lastCell.size()), firstCell.front().count,
                              lastCell.back().count});
        cornerGrade = std::max({cornerGrade, firstCell.front().grade, lastCell.back().grade});
        if (r.size() > 2)
            for (auto c = std::next(r.begin()); c != std::prev(r.end()); ++c) {
                perB = std::max({perB, int(c->second.size()), c->second.front().count});
                bGrade = std::max(bGrade, c->second.front().grade);
            }
    }
    for (auto it = std::next(r0); it != rn && it != cells.end(); ++it)
        for (const auto& [col, cell] : it->second) {
            perH = std::max({perH, int(cell.size()), cell.front().count});
            hGrade = std::max(hGrade, cell.front().grade);
        }
    // The count must be stored before relayout and the ties rebuilt after it.
    if (alongB != record->rbCount_BSide) {
        record->rbCount_BSide = alongB;
        record->hoops.clear();
        record->relayout();
        rebuildTiesFromScratch(*record);
    }
    if (alongH != record->rbCount_HSide) {
        record->rbCount_HSide = alongH;
        record->hoops.clear();
        record->relayout();
        rebuildTiesFromScratch(*record);
    }
    const auto storeCount = [&](int32_t& field, int value) {
        // Values outside 1 to 3 are ignored and the field keeps what it had.
        if (value != field && value >= 1 && value <= 3) {
            field = value;
            record->relayout();
        }
    };
    storeCount(record->rbCountEachPosition_BSide, perB);
    storeCount(record->rbCountEachPosition_HSide, perH);
    storeCount(record->rbCountEachPosition_Conner, perCorner);
    const int grade = std::max({cornerGrade, bGrade, hGrade});
    // The highest grade found anywhere applies to all vertical bars. Grades outside 0 to 3, such
    // as the default 4 of ColumnBar, become 3.
    record->rebarIntensity_vertical = grade >= 0 && grade <= 3 ? grade : 3;

    // Positions: one per cell, from its representative.
    Column2D_Data::PointList positions;
    // Maps the id of each representative to its index in positions. Bars that share a cell with it
    // are not entered, and a repeated id keeps its first index.
    std::map<int, int32_t> indexOfId;
    for (const auto& [r, row] : cells)
        for (const auto& [c, cell] : row) {
            indexOfId.emplace(cell.front().id, int32_t(positions.size()));
            positions.push_back({cell.front().x, cell.front().y});
        }
    // Compared after the relayouts above. If nothing differs, the record's bars match positions
    // one by one in the same order, so the indices collected above fit either list.
    bool changed = positions.size() != record->bars.size();
    for (size_t k = 0; !changed && k < positions.size(); ++k)
        changed = differs(positions[k].x, record->bars[k].x) || differs(positions[k].y, record->bars[k].y);
    if (changed) {
        record->bars = positions;
        rebuildTiesFromScratch(*record);
    }
    record->innerBars.clear();

    // Ties and hoops.
    int32_t Q = 0, S = -1, Y = 0, Z = 0;
    for (const GFCIO::LineBar& lb : column.lineBars) {
        std::vector<int32_t> indices;
        for (int id : lb.relativeIds)
            if (auto it = indexOfId.find(id); it != indexOfId.end())
                indices.push_back(it->second);
        record->addHoop(indices);
        const BarSpec spec = parseRebarSpecText(lb.barInfo, false, &importer.gradeLetters);
        // The thickest diameter and the highest grade of all line bars win, while for the spacings
        // the last non-zero value read is kept.
        Q = std::max(Q, spec.diameter);
        S = std::max(S, spec.grade);
        if (spec.spacing != 0)
            Y = spec.spacing;
        if (spec.secondSpacing != 0)
            Z = spec.secondSpacing;
    }
    const float radius = float(Q) * 0.0005f;
    // Without a diameter the radius is 0 and the record's own value stays. The upper limit lets
    // diameters up to 40 through, as 40 gives 0.02.
    if (radius > 0 && radius < 0.0202f && differs(radius, record->hoopRadius))
        record->hoopRadius = radius;
    const float dense = float(Y) * 0.001f, normal = float(Z) * 0.001f;
    // Spacings from 100 to 300 millimetres are taken over. A missing one is 0 and fails the lower
    // limit.
    if (dense > 0.0999f && dense < 0.3001f && differs(dense, record->hoopSpace1))
        record->hoopSpace1 = dense;
    if (normal > 0.0999f && normal < 0.3001f && differs(normal, record->hoopSpace2))
        record->hoopSpace2 = normal;
    record->rebarIntensity_hoop = S >= 0 && S <= 3 ? S : 3;
    return record;
}

}  // namespace zel
