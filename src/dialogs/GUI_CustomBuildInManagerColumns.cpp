// The column page of the settings library manager: column details read from an imported drawing
// (sections, names and bar notes), records matched to the recognised columns, and the column
// view with its preview.
#include "dialogs/GUI_CustomBuildInManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "dialogs/GUI_AppointReference.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/RebarGrades.h"
#include "model/Mark_Area.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/RenderManager.h"
#include "render/TextElement.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Camera.h"

namespace zel {

namespace {

// Turns a held detail drawing into column section records and shows them in a view of their own.
// The user's picks fill the drawing's layer categories and set the range; processColumnDetails
// then copies that range, searches it and hands sections and texts to processColumnSections, which
// names, creates and edits the records. matchColumnDetailSettings afterwards rescales records to
// the recognised columns of the floors. pickMode, detailDrawing and hasRange are the state these
// steps share: 2 sets the range, 3 to 5 assign layers, 0 leaves picks to hoops. endDetailMode
// resets them, and lengths are in metres in the x-z plane.
constexpr float kDetailTolerance = 0.0001f;

// Changes of 0.1 mm or less count as equal, so rounding from the millimetre conversion does not
// rewrite a field that already holds the value.
bool differs(float a, float b) { return std::fabs(a - b) > kDetailTolerance; }

// Takes radii above 0 and below 0.0202 m, so a 40 mm bar (0.020) passes and a 42 mm bar (0.021) is
// ignored without a message. The field then keeps its former value, which is why callers need not
// test for a missing radius of 0.
void writeRadius(float& field, float radius)
{
    if (radius > 0.0f && radius < 0.0202f && differs(field, radius))
        field = radius;
}

// The limits sit 0.1 mm outside 100 and 300 mm so that float rounding cannot refuse the end values
// themselves. A spacing of 90 or 350 mm is dropped silently and the field stays as it was.
void writeSpacing(float& field, float spacing)
{
    if (spacing > 0.0999f && spacing < 0.3001f && differs(field, spacing))
        field = spacing;
}

std::string trimDetailText(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks alone must leave here: substr with npos as its start would throw. The
    // section reader skips the empty result.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The outline box of a section result (edited outline first).
bool detailOutlineBox(const SearchResult& result, float& minX, float& maxX, float& minZ, float& maxZ)
{
    // An empty outline has no first point to start the box from; the caller passes over such a
    // section without counting it.
    const auto& points = result.outline();
    if (points.empty())
        return false;
    minX = maxX = points[0].x;
    minZ = maxZ = points[0].z;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    return true;
}

// A text reduced to its centre: z orders the candidates and decides whether a side note stands
// beside the section.
struct DetailCandidate {
    float x = 0, z = 0;
    std::string text;
};

}  // namespace

// ---- bar notes -------------------------------------------------------------------------------------

std::vector<ColumnBarText> GUI_CustomBuildInManager::parseBarTexts(const std::string& text)
{
    // "4C25+8C22" is cut into "4C25" and "8C22" and gives two entries in the order written, which
    // applyBarText relies on to tell corner bars from side bars. Tokens that are no bar note are
    // dropped, so an empty result means the text holds none; the section reader uses that to
    // recognise names.
    std::vector<ColumnBarText> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = text.find_first_of("+ \t", i);
        const std::string token = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // Steps over the separator. Two separators in a row then yield an empty token, skipped
        // below, and the last token moves i to the end so that the loop stops.
        i = end == std::string::npos ? text.size() : end + 1;
        if (token.empty())
            continue;
        // Grade 4 stands for "no grade read" throughout this function, the same value a fresh
        // ColumnBarText starts with.
        BarSpec spec = parseRebarSpecText(token, true);
        // A hoop note has no count ("C8@100/200"): the letter is read as HRB400 when a count
        // stands before it, so try again with one and drop it.
        if (spec.grade == 4 && (token[0] == 'C' || token[0] == 'c')) {
            // "C8@100/200" is parsed again as "1C8@100/200". The count is then put back to 0,
            // because applyBarText takes a zero count as the sign of a hoop note.
            BarSpec counted = parseRebarSpecText("1" + token, true);
            if (counted.grade != 4) {
                counted.count = 0;
                spec = counted;
            }
        }
        if (spec.grade == 4)
            continue;
        ColumnBarText bar;
        bar.secondSpacing = float(spec.secondSpacing) * 0.001f;
        bar.spacing = float(spec.spacing) * 0.001f;
        // Millimetre diameter to metre radius in one factor: 25 gives 0.0125.
        bar.radius = float(spec.diameter) * 0.0005f;
        bar.grade = spec.grade;
        bar.count = spec.count;
        out.push_back(bar);
    }
    return out;
}

// Writes one note into the record. The first group of a longitudinal note gives the corner bars,
// the second and third the two side directions, whose order in the text is not fixed and has to be
// worked out from bar counts or side notes. The record's side counts must therefore be set before
// the call. A note without readable bars changes nothing.
void GUI_CustomBuildInManager::applyBarText(Column2D_Data& r, const std::string& text, const ColumnBarText* bNote,
                                            const ColumnBarText* hNote)
{
    const std::vector<ColumnBarText> bars = parseBarTexts(text);
    if (bars.empty())
        return;
    const ColumnBarText& first = bars[0];
    // Only the first group of a hoop note is used. Without a second spacing the first serves both
    // fields: a lone 100 sets hoopSpace1 and hoopSpace2 to 0.1.
    if (first.count == 0) {
        writeRadius(r.hoopRadius, first.radius);
        r.rebarIntensity_hoop = first.grade;
        if (first.spacing != 0.0f)
            writeSpacing(r.hoopSpace1, first.spacing);
        const float second = first.secondSpacing != 0.0f ? first.secondSpacing : first.spacing;
        if (second != 0.0f)
            writeSpacing(r.hoopSpace2, second);
        return;
    }
    const size_t n = bars.size();
    const float J = first.radius;
    const int32_t c1 = first.count;
    r.rebarIntensity_vertical = first.grade;
    int32_t K = n >= 2 ? bars[1].count : 0;
    // A second group without a count is treated as missing, so its radius must not reach the
    // sides; 0 is replaced by the corner radius further down.
    float L = (n >= 2 && K != 0) ? bars[1].radius : 0.0f;
    int32_t M = 0;
    float N = 0.0f;
    // Bars along both B sides without the corners, and P the same for the H sides. With 5
    // positions on B, 4 on H and one bar at each, O is (5-2)*1*2 = 6 and P is (4-2)*1*2 = 4.
    const int32_t O = (r.rbCount_BSide - 2) * r.rbCountEachPosition_BSide * 2;
    const int32_t P = (r.rbCount_HSide - 2) * r.rbCountEachPosition_HSide * 2;
    if (n >= 3) {
        M = bars[2].count;
        N = M != 0 ? bars[2].radius : 0.0f;
    } else if (K == O + P) {
        // One group that covers all the side bars is shared by both directions: with O = 6 and P =
        // 4, "4C25+10C22" gives both sides the radius 0.011. The halved count only marks the third
        // group as present.
        M = K / 2;
        N = L;
    }
    float bRadius = L, hRadius = N;
    // With four corner bars and two equal side groups either assignment gives the same radii, so
    // the order need not be settled.
    if (!(c1 == 4 && M == K && L == N)) {
        // Counts settle the order when the two directions differ. With O = 6 and P = 4,
        // "4C25+6C22+4C20" and "4C25+4C20+6C22" both give B 0.011 and H 0.010. When O equals P the
        // counts say nothing and the side notes decide.
        if (O != P && ((K == O && M == P) || (M == O && K == P))) {
            bRadius = M == O ? N : L;
            hRadius = M == O ? L : N;
        } else {
            // A side note counts only with a bar count, since an unfilled one keeps count 0. Two
            // filled notes override the radii of the main note.
            const bool hasB = bNote && bNote->count != 0;
            const bool hasH = hNote && hNote->count != 0;
            if (hasB && hasH) {
                bRadius = bNote->radius;
                // With fewer than two side groups there is no order to settle: a side with its own
                // note takes that radius, the other takes the second group's, or 0 when there is
                // none.
                hRadius = hNote->radius;
            } else if (K == 0 || M == 0) {
                bRadius = hasB ? bNote->radius : L;
                hRadius = hasH ? hNote->radius : L;
            } else {
                // True keeps the written order, second group to B and third to H; it holds when
                // the side notes present agree with it, and also when there are none. If L is
                // 0.011, N is 0.010 and an H note says 0.011, it is false and H gets L, B gets N.
                const bool exchange = (!hasH || N == hNote->radius) && (!hasB || L == bNote->radius);
                hRadius = exchange ? N : L;
                bRadius = exchange ? L : N;
            }
        }
    }
    // Sides without a radius of their own take the corner one, so "12C20" alone gives 0.010
    // everywhere.
    if (bRadius == 0.0f)
        bRadius = J;
    if (hRadius == 0.0f)
        hRadius = J;
    writeRadius(r.rbRadius_Conner, J);
    writeRadius(r.rbRadius_BSide, bRadius);
    writeRadius(r.rbRadius_HSide, hRadius);
}

// ---- reading the sections ----------------------------------------------------------------------------

ColumnDetailSummary GUI_CustomBuildInManager::processColumnSections(const std::vector<ColumnDetailSection>& sections,
                                                                    const std::vector<ColumnDetailText>& texts,
                                                                    const DetailTextQuery& query)
{
    // Works section by section: texts around the outline are gathered, the nearest one above that
    // is no bar note names the record, the geometry is recognised, and the bar notes then refine
    // the result. Sorting, reporting, marking and matching follow once after the loop.
    ColumnDetailSummary summary;
    // Texts trimmed once; the widest reach of a side note (twice the tallest character) bounds
    // the range a query must cover.
    std::vector<std::string> trimmed;
    trimmed.reserve(texts.size());
    float tallest = 0.0f, widest = 0.0f;
    for (const ColumnDetailText& t : texts) {
        trimmed.push_back(trimDetailText(t.text));
        tallest = std::max(tallest, t.height);
        widest = std::max(widest, t.maxX - t.minX);
    }
    // Without a query the texts are found by their left edge, sorted once: a text meeting
    // [minX, maxX] starts no further left than minX less the widest text.
    std::vector<size_t> byLeft;
    if (!query) {
        byLeft.resize(texts.size());
        for (size_t i = 0; i < byLeft.size(); ++i)
            byLeft[i] = i;
        std::sort(byLeft.begin(), byLeft.end(), [&](size_t a, size_t b) { return texts[a].minX < texts[b].minX; });
    }
    auto textsByLeft = [&](float minX, float maxX, std::vector<size_t>& out) {
        // Sorted by left edge alone, a wide text may start well before minX and still reach in.
        // With minX 10 and a widest text of 2 the scan starts at 8; anything further left ends
        // before 10. It stops at the first left edge beyond maxX.
        auto from = std::lower_bound(byLeft.begin(), byLeft.end(), minX - widest,
                                     [&](size_t i, float x) { return texts[i].minX < x; });
        for (; from != byLeft.end() && texts[*from].minX <= maxX; ++from)
            if (texts[*from].maxX >= minX)
                out.push_back(*from);
    };
    std::vector<size_t> tried;
    // Column records live in one library keyed by name, so two sections with the same name edit
    // the same record.
    PropertyLibrary& library = getPropertyLibrary(kPropertyColumnSection);
    // Records this run made: only those may be dropped again when their section fails.
    std::set<std::string> createdThisRun;
    for (const ColumnDetailSection& section : sections) {
        if (!section.result)
            continue;
        float G = 0, H = 0, zmin = 0, zmax = 0;
        if (!detailOutlineBox(*section.result, G, H, zmin, zmax))
            continue;
        std::vector<DetailCandidate> above, near;
        // The buffer is reused between sections, and the query appends to it.
        tried.clear();
        // The side-note test below reaches two character heights of the text in hand. Widening the
        // range by twice the tallest height covers that for each text, whichever one it turns out
        // to be.
        if (query)
            query(G - 2.0f * tallest, H + 2.0f * tallest, tried);
        else
            textsByLeft(G - 2.0f * tallest, H + 2.0f * tallest, tried);
        // In drawing order: candidates at the same height keep it.
        std::sort(tried.begin(), tried.end());
        // A query may report an index more than once. A duplicate would put its bar note in twice
        // and use up both places of the two-note limit. This needs the sort just before it, as
        // unique removes only neighbours.
        tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
        for (const size_t index : tried) {
            // Indices come from the caller's query, so one past the end is ignored instead of
            // read.
            if (index >= texts.size())
                continue;
            const ColumnDetailText& t = texts[index];
            const std::string& text = trimmed[index];
            if (text.empty())
                continue;
            const DetailCandidate c{(t.minX + t.maxX) * 0.5f, (t.minZ + t.maxZ) * 0.5f, text};
            // Above means that the whole text lies higher than the outline. It must also share
            // some x range with it: either an edge of the text falls inside the section, or an
            // edge of the section falls inside the text, which catches a title wider than the
            // column.
            if (t.minZ > zmax) {
                const bool overlaps = (t.minX > G && t.minX < H) || (t.maxX > G && t.maxX < H) ||
                                      (G > t.minX && G < t.maxX) || (H > t.minX && H < t.maxX);
                if (overlaps)
                    above.push_back(c);
            } else {
                // Side notes stand next to the outline, so a gap of two character heights is
                // allowed. For a section from 0 to 0.5 and a height of 0.1, a text starting before
                // 0.7 still counts. There is no lower limit in z, so texts far below qualify too.
                const float U = 2.0f * t.height;
                const bool overlaps = (t.minX > G - U && t.minX < H + U) || (t.maxX > G - U && t.maxX < H + U) ||
                                      (G > t.minX - U && G < t.maxX + U) || (H > t.minX - U && H < t.maxX + U);
                if (overlaps)
                    near.push_back(c);
            }
        }
        // Texts above are tried upwards from the section, so the nearest name wins over that of a
        // detail higher in the drawing; side notes are tried from the top down.
        std::stable_sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.z < b.z; });
        std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.z > b.z; });

        std::string name;
        std::vector<std::string> barNotes;
        for (const DetailCandidate& c : above) {
            // Both parsers must find no bar before a text can be the name, since parseBarTexts
            // also understands hoop notes without a count and notes of several groups.
            if (parseRebarSpecText(c.text, true).grade == 4 && parseBarTexts(c.text).empty()) {
                if (name.empty())
                    name = c.text;
            } else {
                barNotes.push_back(c.text);
            }
            if (!name.empty() && barNotes.size() == 2)
                break;
        }
        // A nameless section creates no record and appears in none of the three counts.
        if (name.empty())
            continue;

        // Has to be read before getOrCreate, after which a new name could not be told from an old
        // one. It separates added from updated, and decides whether a failed record may be
        // removed.
        const bool existed = library.indexOf(name) >= 0;
        library.getOrCreate(name);
        if (!existed)
            createdThisRun.insert(name);
        Column2D_Data::Detail detail;
        for (const auto& p : section.result->outline())
            detail.outline.push_back(p);
        detail.barCircles = section.result->barChains;
        detail.hoopLines = section.result->hoopLines;

        // Side notes: beside the section (H side) and beyond it (B side).
        ColumnBarText bNote, hNote;
        // The first text with a bar count fills each note and later ones are passed over. Hoop
        // notes have count 0 and are skipped, so they cannot take the place of a side note.
        for (const DetailCandidate& c : near) {
            const bool beside = c.z > zmin && c.z <= zmax;
            ColumnBarText& note = beside ? hNote : bNote;
            if (note.count != 0)
                continue;
            const auto parsed = parseBarTexts(c.text);
            if (!parsed.empty() && parsed[0].count != 0)
                note = parsed[0];
        }

        // Stays false unless recognise succeeds inside the edit, so an edit that does not run
        // counts as a failed section.
        bool read = false;
        // recognise goes first because applyBarText reads the side bar counts and then overwrites
        // radii. With fewer than two notes above the section, the recognised values stand
        // unchanged.
        library.editRecord(name, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            read = r.recognise(detail);
            if (read && barNotes.size() >= 2)
                for (const std::string& note : barNotes)
                    applyBarText(r, note, &bNote, &hNote);
        });
        if (read) {
            (existed ? summary.updated : summary.added) += 1;
            summary.names.push_back(name);
            continue;
        }
        // A failed section leaves a record that was there before in place, as well as one in use;
        // only a record made in this run is taken out.
        summary.ignored += 1;
        if (library.isNameInUse(name)) {
            consolePrint("该设定正在被使用，无法删除...", kConsoleError);
        } else if (createdThisRun.count(name)) {
            // Removal works on a snapshot that then replaces the library's list, so the list is
            // not altered while others may be reading it.
            RecordList records = library.snapshot();
            std::erase_if(records, [&](const auto& record) { return record->name == name; });
            library.replaceRecords(std::move(records));
            createdThisRun.erase(name);
        }
    }
    // New records were added in drawing order. The list is put in natural name order once, after
    // the last section, and not on each insertion.
    RecordList sorted = library.snapshot();
    std::stable_sort(sorted.begin(), sorted.end(), naturalRecordLess);
    library.replaceRecords(std::move(sorted));
    const int32_t total = summary.added + summary.updated + summary.ignored;
    consolePrint("共处理 " + std::to_string(total) + " 个详图，其中 : 新增 ( " + std::to_string(summary.added) +
                     " ) 更新 ( " + std::to_string(summary.updated) + " ) 忽略 ( " + std::to_string(summary.ignored) +
                     " )",
                 kConsoleHint);
    // A section read again changed its record: carry it into the model with the others.
    for (const std::string& name : summary.names)
        markRecordChanged(kPropertyColumnSection, name);
    // Comes after the marking and also runs when no section was read. Sizes taken from the detail
    // are fitted here to the columns recognised on the floors.
    matchColumnDetailSettings();
    return summary;
}

// Runs the whole import. It refuses, changing nothing, until a range is set and all three layer
// categories hold entities; after that the import ends even when no section is found, and has to
// be started anew for another try.
ColumnDetailSummary GUI_CustomBuildInManager::processColumnDetails()
{
    // The categories are those filled by the assign buttons in onSelectionChanged: 10 the column
    // outline, 11 the longitudinal bars, 12 the hoops.
    const bool ready = detailDrawing && hasRange && !detailDrawing->entityCategory(10).empty() &&
                       !detailDrawing->entityCategory(11).empty() && !detailDrawing->entityCategory(12).empty();
    if (!ready) {
        consolePrint("请指定图层和图纸范围后再重试......", kConsoleError);
        return {};
    }
    // The library and the pending changes are about to be rewritten without undo records, so older
    // ones must not be replayed over the result.
    if (UndoStack* stack = UndoStack::getSingletonPtr()) {
        stack->clear();
        stack->clearSecondList();
    }
    // The copy is placed relative to the lower corner of the range, and the search box below is
    // given in those coordinates: a range from 20 to 50 in x is searched from -0.1 to 30.1.
    const VORN::Vector3 origin(rangeMin[0], 0.0f, rangeMin[1]);
    // The range is drawn in plan, so the wide y limits keep entities at odd heights from being
    // left out.
    const VORN::Vector3 low(rangeMin[0], -1e6f, rangeMin[1]);
    const VORN::Vector3 high(rangeMax[0], 1e6f, rangeMax[1]);
    StrReferenceGraph copy;
    copy.mergeEntities(*detailDrawing, origin, low, high, false);
    const auto groups = copy.mergeTexts(*detailDrawing, origin, low, high, false);
    BPCSearch search(nullptr, &copy);
    std::vector<ColumnDetailSection> sections;
    const VORN::Vector3 boxMin(-0.1f, 0.0f, -0.1f);
    const VORN::Vector3 boxMax(rangeMax[0] - rangeMin[0] + 0.1f, 0.0f, rangeMax[1] - rangeMin[1] + 0.1f);
    // A failed search leaves the list empty; the rest still runs, reports zero details and closes
    // the import.
    if (search.searchColumnDetails(boxMin, boxMax))
        for (const auto& result : search.list(11))
            sections.push_back({result, {}});
    // The texts with their boxes in the drawing plane.
    std::vector<ColumnDetailText> texts;
    for (const auto& batch : groups) {
        if (!batch)
            continue;
        const VORN::Matrix4 matrix = batch->getLocalMatrix();
        for (const auto& element : batch->snapshot()) {
            if (!element)
                continue;
            ColumnDetailText t;
            t.text = element->text.asUTF8();
            t.height = element->fontSize;
            float bx0 = element->bounds[0], by0 = element->bounds[1], bx1 = element->bounds[2], by1 = element->bounds[3];
            // Four code units at size 0.3 and charWidth 0.7 give w = 0.84, so the box runs from
            // -0.42 to 0.42 across and -0.15 to 0.15 up.
            if (!element->hasContent()) {
                // Never laid out: one character cell per code unit, centred on the anchor.
                const float w = float(element->text.size()) * element->fontSize * element->charWidth;
                bx0 = -w * 0.5f;
                bx1 = w * 0.5f;
                by0 = -element->fontSize * 0.5f;
                by1 = element->fontSize * 0.5f;
            }
            // All four corners are transformed because a turned text has its extremes at different
            // corners; two opposite ones would give too small a box. The first corner seeds the
            // box, whose zeros would otherwise pull it towards the origin.
            bool firstCorner = true;
            for (const float cx : {bx0, bx1})
                for (const float cy : {by0, by1}) {
                    const VORN::Vector3 p = matrix * (element->position + element->orientation * VORN::Vector3(cx, cy, 0.0f));
                    if (firstCorner) {
                        t.minX = t.maxX = p.x;
                        t.minZ = t.maxZ = p.z;
                        firstCorner = false;
                    }
                    t.minX = std::min(t.minX, p.x);
                    t.maxX = std::max(t.maxX, p.x);
                    t.minZ = std::min(t.minZ, p.z);
                    t.maxZ = std::max(t.maxZ, p.z);
                }
            texts.push_back(std::move(t));
        }
    }
    ColumnDetailSummary summary = processColumnSections(sections, texts);
    // The order matters: endDetailMode drops the held drawing, and only then does
    // showColumnPreview go on to show and frame the record, since it stops early while a drawing
    // is held.
    copy.clear();
    endDetailMode();
    showKind(kPropertyColumnSection, true);
    refresh();
    showColumnPreview();
    return summary;
}

// ---- matching to the recognised columns --------------------------------------------------------------

int32_t GUI_CustomBuildInManager::matchColumnDetailSettings()
{
    // Recognised columns by name over all floors still present. Where floors share a name, the
    // last one visited supplies the outline.
    std::map<std::string, std::shared_ptr<SearchResult>> byName;
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        for (const auto& object : manager->currentBuilding().floors) {
            auto* floor = dynamic_cast<FloorLayer*>(object.get());
            if (!floor || floor->isRemoved() || !floor->search)
                continue;
            // Set on each searched floor, whether or not one of its columns matches a record.
            floor->search->columnLabelsDirty = true;
            for (const auto& result : floor->search->list(BPCSearch::listOfKind(1)))
                if (result && !result->name.empty())
                    byName[result->name] = result;
        }
    int32_t matched = 0;
    PropertyLibrary& library = getPropertyLibrary(kPropertyColumnSection);
    for (const auto& [name, result] : byName) {
        // Matching creates nothing: a recognised column without a record of its name is passed
        // over.
        if (!library.find(name))
            continue;
        std::vector<VORN::Vector3> points(result->recognisedOutline.begin(), result->recognisedOutline.end());
        // A column without an outline still counts as matched, but there is nothing to scale by.
        if (points.empty()) {
            ++matched;
            continue;
        }
        bool changed = false;
        library.editRecord(name, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            float sx = 1, sy = 1;
            if (r.isCycle) {
                float lo = points[0].x, hi = points[0].x;
                for (const auto& p : points) {
                    lo = std::min(lo, p.x);
                    hi = std::max(hi, p.x);
                }
                // The x extent of a round column is its diameter: 0.8 against a size_x of 0.6
                // scales both ways by 1.333. A record without a size keeps factor 1 and avoids the
                // division by zero.
                sx = sy = r.size_x > 0 ? (hi - lo) / r.size_x : 1.0f;
            } else {
                // The longest edge (the closing one included) turned onto the x axis.
                size_t longest = 0;
                // Squared lengths are enough for comparing. Starting below zero lets even a
                // zero-length edge be chosen, and the strict comparison keeps the first of equal
                // edges.
                float best = -1;
                for (size_t i = 0; i < points.size(); ++i) {
                    const VORN::Vector3 d = points[(i + 1) % points.size()] - points[i];
                    const float len = d.x * d.x + d.z * d.z;
                    if (len > best) {
                        best = len;
                        longest = i;
                    }
                }
                const VORN::Vector3 d = points[(longest + 1) % points.size()] - points[longest];
                // Turning back by the edge's own angle makes the extents below those of the column
                // itself. A 0.6 by 0.4 column standing at 30 degrees measures 0.6 and 0.4, not the
                // larger box around its turned shape.
                const float angle = -std::atan2(d.z, d.x);
                const float c = std::cos(angle), s = std::sin(angle);
                float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
                for (const auto& p : points) {
                    const float x = p.x * c - p.z * s, z = p.x * s + p.z * c;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    z0 = std::min(z0, z);
                    z1 = std::max(z1, z);
                }
                const float width = x1 - x0, depth = z1 - z0;
                if (r.size_x > 0 && r.size_y > 0) {
                    // Long side goes with long side, whichever way the record lies. For a width of
                    // 0.6 and a depth of 0.4, a 0.4 by 0.6 record takes the second branch and both
                    // factors are 1, where a direct pairing would distort it.
                    if (width > depth && r.size_x > r.size_y) {
                        sx = width / r.size_x;
                        sy = depth / r.size_y;
                    } else {
                        sx = depth / r.size_x;
                        sy = width / r.size_y;
                    }
                }
            }
            // Sizes are compared around the scaling, so a record that already fits is not marked
            // and causes no work in the model.
            const float beforeX = r.size_x, beforeY = r.size_y;
            r.scale(sx, sy);
            changed = std::fabs(r.size_x - beforeX) > 1.1920929e-7f || std::fabs(r.size_y - beforeY) > 1.1920929e-7f;
        });
        ++matched;
        // Every rescaled record goes to the model with the pending changes.
        if (changed)
            markRecordChanged(kPropertyColumnSection, name);
    }
    refresh();
    consolePrint("已匹配 " + std::to_string(matched) + " 个柱详图设置", kConsoleHint);
    // Outside the column view no preview may appear, so the rebuild is limited to the time the
    // view is open.
    if (auto column = currentRecordAs<Column2D_Data>(kPropertyColumnSection); column && columnViewShown) {
        column->showPreview(true);
        column->schedulePreviewRebuild();
    }
    return matched;
}

// Closes an import and may be called without one: restoreColumnView does so each time. It leaves
// no drawing, range or pick mode behind, so the next import has to set them all again.
void GUI_CustomBuildInManager::endDetailMode()
{
    // Only an import under way (a drawing held or a range set) takes the history with it; leaving
    // the column view without one keeps the records of the edits made meanwhile.
    if (detailDrawing || hasRange)
        if (UndoStack* stack = UndoStack::getSingletonPtr()) {
            stack->clear();
            stack->clearSecondList();
        }
    if (detailDrawing) {
        detailDrawing->clear();
        detailDrawing.reset();
    }
    hasRange = false;
    // The mark is hidden and queued for refresh while this object still holds it; resetting the
    // pointer first would leave nothing to hide.
    if (rangeMark) {
        rangeMark->setVisible(false);
        queueObjectRefresh(rangeMark.get());
        rangeMark.reset();
    }
    pickMode = 0;
    updateAssignConfirmButtons();
    requestRedraw();
}

// ---- the column view -------------------------------------------------------------------------------

void GUI_CustomBuildInManager::showColumnPreview()
{
    if (currentKind != kPropertyColumnSection)
        return;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (manager)
        for (const auto& floor : manager->currentBuilding().floors)
            if (floor)
                floor->setVisible(false);
    // Set before the record is looked up, because the floors are hidden by now even if the library
    // is empty. restoreColumnView shows them again only when this flag is set.
    columnViewShown = true;
    const auto record = currentRecordAs<Column2D_Data>(kPropertyColumnSection);
    if (!record)
        return;
    for (const auto& other : getPropertyLibrary(kPropertyColumnSection).snapshot())
        if (auto column = std::dynamic_pointer_cast<Column2D_Data>(other); column && column->preview.shown)
            column->showPreview(false);
    // During an import the view belongs to the drawing: model and previews are hidden, but the
    // camera is left where the user put it.
    if (detailDrawing)
        return;
    // The record's own placement goes far from the model too: the preview's rebuild puts the
    // shared section object where the record says.
    record->transform.present = true;
    record->transform.position[0] = 100.0f;
    record->transform.position[1] = 0.0f;
    record->transform.position[2] = 0.0f;
    record->showPreview(true);
    record->schedulePreviewRebuild();
    ColumnSectionPreview& preview = ColumnSectionPreview::instance();
    if (preview.root)
        preview.root->setPositionPlain(VORN::Vector3(100.0f, 0.0f, 0.0f));
    GraphicsSystem* gs = GraphicsSystem::getSingletonPtr();
    if (gs && gs->viewPackage && gs->viewPackage->camera) {
        // A quarter turn about x makes the camera face the x-z plane the section lies in.
        gs->viewPackage->camera->setOrientation(VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
        const float hx = record->size_x * 0.5f;
        // For a 0.6 by 0.4 section the framed box runs from 99.7 to 100.3 in x and from -0.2 to
        // 0.2 in z. A round one has its diameter in size_x, so that serves both directions.
        const float hz = (record->isCycle ? record->size_x : record->size_y) * 0.5f;
        VORN::Aabb box;
        box.setExtents(VORN::Vector3(100.0f - hx, 0.0f, -hz), VORN::Vector3(100.0f + hx, 0.0f, hz));
        gs->viewPackage->zoomToBox(box);
    }
    requestRedraw();
}

// Undoes showColumnPreview. The camera comes back only if a view was saved, while the floors
// depend on columnViewShown alone, so either part works without the other. With dropSaved false
// the saved view stays for a later call. An import under way is ended in any case.
void GUI_CustomBuildInManager::restoreColumnView(bool dropSaved)
{
    if (savedView) {
        if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
            gs->restoreViewState(*savedView);
        requestRedraw();
        if (dropSaved)
            savedView.reset();
        if (UndoStack* stack = UndoStack::getSingletonPtr())
            stack->clearSecondList();
        for (const auto& other : getPropertyLibrary(kPropertyColumnSection).snapshot())
            if (auto column = std::dynamic_pointer_cast<Column2D_Data>(other); column && column->preview.shown)
                column->showPreview(false);
    }
    if (columnViewShown) {
        // The model shows again.
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            for (const auto& floor : manager->currentBuilding().floors)
                if (floor)
                    floor->setVisible(true);
        columnViewShown = false;
    }
    endDetailMode();
}

// Leaves picking without closing the column view: the model stays hidden, and a held drawing and
// its range are kept. The caption is reset because startHoopPicking changes it while bars are
// being collected.
void GUI_CustomBuildInManager::leaveMode()
{
    if (!visible || currentKind != kPropertyColumnSection)
        return;
    ColumnSectionPreview& preview = ColumnSectionPreview::instance();
    if (currentRecord(kPropertyColumnSection))
        for (const auto& marker : preview.barMarkers)
            if (marker)
                marker->setOptionBits5(false);
    hoopPicking = false;
    pickMode = 0;
    setAddHoopCaption("框选添加箍筋");
}

// Turns a finished selection on the column page into a layer assignment or a hoop, depending on
// pickMode. Other pages use the base behaviour. In the press-to-finish hoop mode the selection is
// left alone, since startHoopPicking reads it at the next press.
bool GUI_CustomBuildInManager::onSelectionChanged(void* undoSlot)
{
    if (!visible || currentKind != kPropertyColumnSection)
        return GUI_Base::onSelectionChanged(undoSlot);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return true;
    // A copy is needed: clearSelection below empties the list while the picked objects are still
    // to be assigned.
    const std::vector<std::shared_ptr<BaseObject>> picked = main->selection.objects;
    if (picked.empty())
        return true;
    if (pickMode >= 3 && pickMode <= 5 && detailDrawing) {
        main->clearSelection(static_cast<UndoBase**>(undoSlot), true, true);
        // Follows the order of the assign buttons, mode 3 for longitudinal bars, 4 for hoops and 5
        // for the outline; processColumnDetails requires all three.
        const int32_t category = pickMode == 3 ? 11 : pickMode == 4 ? 12 : 10;
        UndoBase* group = nullptr;
        detailDrawing->assignLayersToCategory(picked, category, group);
        updateAssignConfirmButtons();
        requestRedraw();
        return true;
    }
    if (pickMode == 0 && immediateHoopMode()) {
        // The picked bar markers, in marker order.
        const auto& markers = ColumnSectionPreview::instance().barMarkers;
        std::vector<int32_t> bars;
        // The position of a marker in barMarkers is the bar number passed on, so the loop runs
        // over the markers and not over the selection, whose order depends on the picking.
        for (size_t i = 0; i < markers.size(); ++i)
            if (std::find(picked.begin(), picked.end(), markers[i]) != picked.end())
                bars.push_back(int32_t(i));
        addHoopFromPickedBars(bars);
        main->clearSelection(static_cast<UndoBase**>(undoSlot), true, true);
    }
    return true;
}

}  // namespace zel

namespace zel {

// ---- lifting anchors -----------------------------------------------------------------------------------

const GUI_CustomBuildInManager::AnchorRow& GUI_CustomBuildInManager::anchorRow(int32_t index)
{
    static const AnchorRow kRows[9] = {
        {0, 0.0095f, 0.005f, 0.0125f, 0.12f, 0.03f, 0.25f, 0.01f, 1.3f},
        {1, 0.013f, 0.007f, 0.0175f, 0.17f, 0.037f, 0.35f, 0.011f, 2.5f},
        {2, 0.018f, 0.009f, 0.0225f, 0.21f, 0.047f, 0.675f, 0.015f, 4.0f},
        {3, 0.018f, 0.01f, 0.025f, 0.24f, 0.047f, 0.765f, 0.015f, 5.0f},
        {4, 0.0235f, 0.012f, 0.03f, 0.3f, 0.059f, 0.945f, 0.015f, 7.5f},
        {5, 0.0235f, 0.014f, 0.035f, 0.34f, 0.059f, 1.1f, 0.015f, 10.0f},
        {6, 0.035f, 0.017f, 0.04f, 0.4f, 0.08f, 1.25f, 0.015f, 15.0f},
        {7, 0.035f, 0.019f, 0.049f, 0.5f, 0.08f, 1.55f, 0.015f, 20.0f},
        {8, 0.044f, 0.025f, 0.0675f, 0.7f, 0.107f, 2.15f, 0.023f, 32.0f},
    };
    // Out-of-range types give the nearest end, -1 the first row and 12 the last. The table is
    // static, so the returned reference stays valid, and a row's position must equal its index
    // field.
    return kRows[std::clamp(index, 0, 8)];
}

// An anchor's capacity comes from the table, 1.3 t giving 13.00 at 10 kN per tonne. A ring's
// follows from its bar: radius 0.006 m is d = 12 mm, and 12 * 0.785 * 12 * 13 * 0.01 gives 14.70.
std::string GUI_CustomBuildInManager::capacityText(const RingRebarProperty& ring)
{
    std::string out = "承载力：";
    float capacity = 0;
    if (ring.type == 3) {
        capacity = anchorRow(ring.anchorSize).capacity * 1000.0f * 0.01f;
    } else {
        out += "( 0.25*3.14*(Φ1)²*0.13 )";
        const float d = ring.rebarRadius * 2000.0f;
        capacity = float(double(d) * 0.785 * double(d) * 13.0) * 0.01f;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", double(capacity));
    return out + "：" + number + "  KN";
}

// ---- column modes ----------------------------------------------------------------------------------------

void GUI_CustomBuildInManager::startHoopPicking(bool fromButton)
{
    // Only the button is held back during an import; a call from the mode radios goes on.
    if (fromButton && detailDrawing) {
        consolePrint("已经处于导入CAD详图模式，请先完成柱详图搜索......", kConsoleHint);
        return;
    }
    const auto record = currentRecordAs<Column2D_Data>(kPropertyColumnSection);
    ColumnSectionPreview& preview = ColumnSectionPreview::instance();
    if (!record || !preview.root)
        return;
    const bool immediate = immediateHoopMode();
    if (immediate)
        hoopPicking = false;
    else
        hoopPicking = !hoopPicking;
    if (immediate || hoopPicking) {
        preview.root->setMarkedAndRefresh(false);
        for (const auto& marker : preview.barMarkers)
            if (marker) {
                marker->setOptionBits5(false);
                marker->optionMask |= 0x1u;
            }
    }
    if (!immediate && !hoopPicking) {
        // A further press: the bars picked so far make one hoop, and picking goes on.
        hoopPicking = true;
        // Must run before the selection is cleared at the end of this function, as the picked bars
        // are known only from there.
        std::vector<int32_t> bars;
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            for (size_t i = 0; i < preview.barMarkers.size(); ++i)
                if (std::find(main->selection.objects.begin(), main->selection.objects.end(), preview.barMarkers[i]) !=
                    main->selection.objects.end())
                    bars.push_back(int32_t(i));
        addHoopFromPickedBars(bars);
    }
    if (hoopPicking) {
        consolePrint("请选择要创建箍筋的纵筋，完成后点击生成箍筋按钮......右键或esc退出", kConsoleHint);
        setAddHoopCaption("生成箍筋");
    } else {
        consolePrint("请选择要创建箍筋的纵筋......右键或esc退出", kConsoleHint);
        setAddHoopCaption("框选添加箍筋");
    }
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->setInteractionMode(0);
        main->clearSelection(nullptr, true, false);
        main->clearHover();
    }
}

// Replaces any held drawing once the user agrees; without a confirm callback the answer counts as
// yes. Layer categories have to be assigned again for the new drawing, while a range set earlier
// stays.
void GUI_CustomBuildInManager::importDetailDrawing()
{
    if (detailDrawing) {
        const bool again = confirmReimport ? confirmReimport("已经导入过DWG图纸，是否要重新导入？") : true;
        if (!again)
            return;
    }
    if (detailDrawing)
        detailDrawing->clear();
    // Made even without a graphics system. The drawing then counts as held but is empty, so
    // startAssignMode accepts it while processColumnDetails still refuses.
    detailDrawing = std::make_unique<StrReferenceGraph>();
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        gs->importReferenceDrawing(false, *detailDrawing, nullptr);
    updateAssignConfirmButtons();
    requestRedraw();
}

void GUI_CustomBuildInManager::matchCurrentColumnDetail()
{
    // Every rescaled record is marked by the matching itself.
    matchColumnDetailSettings();
}

// Only sets the mode and the prompt; the work happens when the user's drag or selection arrives in
// pickRay or onSelectionChanged.
void GUI_CustomBuildInManager::startAssignMode(int32_t mode)
{
    if (!detailDrawing) {
        consolePrint("没有导入的CAD图纸，请先导入CAD图纸......", kConsoleHint);
        return;
    }
    pickMode = mode;
    static const char* const kPrompts[] = {"请选择详图的范围......", "请选择柱纵筋图层......", "请选择柱箍筋图层......",
                                           "请选择柱柱外形图层......"};
    // Mode 2 is the first prompt and 5 the last; other values are clamped to the ends of the
    // table.
    consolePrint(kPrompts[std::clamp(mode - 2, 0, 3)], kConsoleHint);
    // The range needs a rectangle drag, whereas layers are chosen by ordinary selection.
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->setInteractionMode(mode == 2 ? GUI_Main::kModePanelRect1 : 0);
}

// The drag may run in any direction: (5, 2) to (1, 8) is stored as (1, 2) and (5, 8).
// processColumnDetails subtracts the minimum from the maximum and needs them in this order.
void GUI_CustomBuildInManager::setDetailRange(float x0, float z0, float x1, float z1)
{
    rangeMin[0] = std::min(x0, x1);
    rangeMin[1] = std::min(z0, z1);
    rangeMax[0] = std::max(x0, x1);
    rangeMax[1] = std::max(z0, z1);
    hasRange = true;
    showRangeMark(x0, z0, x1, z1);
}

// Sorts the corners itself, because pickRayDragging passes them in directly. One mark is made on
// first use and moved afterwards, until endDetailMode drops it.
void GUI_CustomBuildInManager::showRangeMark(float x0, float z0, float x1, float z1)
{
    if (!rangeMark) {
        rangeMark = makeObject<Mark_Area>();
        rangeMark->setOptionBits5(false);
    }
    rangeMark->setFrame(VORN::Vector3(std::min(x0, x1), 0.0f, std::min(z0, z1)),
                        VORN::Vector3(std::max(x0, x1), 0.0f, std::max(z0, z1)), VORN::Vector3::UNIT_Z);
    rangeMark->setVisible(true);
    rangeMark->markRenderDataDirty();
    queueObjectRefresh(rangeMark.get());
}

bool GUI_CustomBuildInManager::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    if (!visible || currentKind != kPropertyColumnSection)
        return GUI_Base::pickRay(volume);
    // The drag's corner edges met with the drawing plane (y = 0).
    VORN::Vector3 low, high;
    // A drag that gives no rectangle on the plane keeps the former range. The pick mode stays at
    // 2, so a further drag simply replaces the range.
    if (pickMode == 2 && GUI_AppointReference::rangeOfVolume(volume, low, high))
        setDetailRange(low.x, low.z, high.x, high.z);
    requestRedraw();
    return true;
}

bool GUI_CustomBuildInManager::pickRayDragging(const std::array<VORN::Plane, 6>& volume)
{
    if (!visible || currentKind != kPropertyColumnSection || pickMode != 2)
        return GUI_Base::pickRayDragging(volume);
    // Only the mark follows the drag; the range itself is taken when the drag ends.
    VORN::Vector3 low, high;
    if (GUI_AppointReference::rangeOfVolume(volume, low, high))
        showRangeMark(low.x, low.z, high.x, high.z);
    requestRedraw();
    return true;
}

}  // namespace zel
