// Reading a GFC file into the importer's floor records: one element section per swept shape,
// with the element's GFC data, grid axes, and the meshes of cable boxes and water stops.
#include "gfc/GFC_IO_Import.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "foundation/Utf8Text.h"
#include "geometry/MoveableMesh.h"
#include "gfc/Building.h"
#include "gfc/GfcModel.h"
#include "gfc/GfcOutlineHelpers.h"
#include "gfc/GfcReading.h"
#include "recognition/BeamNotationParser.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

// Selects the library, through getPropertyLibrary, in which convertElement looks up and adds
// column settings.
constexpr int kColumnLibrary = 6;

// The text is also the key under which skipped ids are grouped, so kinds without a case of their
// own share one group.
const char16_t* skippedKindText(int kind)
{
    switch (kind) {
    case GFCIO::kPlate: return u"板";
    case GFCIO::kSlabJoint: return u"板缝";
    case GFCIO::kSlabHole: return u"板洞";
    case GFCIO::kColumn: return u"柱";
    case GFCIO::kBeam: return u"梁";
    case GFCIO::kWall: return u"墙";
    case GFCIO::kCableBox: return u"线盒";
    case GFCIO::kWaterStop: return u"止水节";
    default: return u"构件";
    }
}

// Appends the element's sections; an element that gives none is noted as skipped.
void convertInto(GFC_IO_Import& importer, const GFC_IO_Import::ConversionContext& context, GFCIO::Element& element,
                 std::vector<ElementSection>& out, GFC_IO_Import::SkippedElements& skipped)
{
    // convertElement returns nothing, so the growth of out tells whether the element gave a
    // section; out may already hold sections of other elements.
    const size_t before = out.size();
    importer.convertElement(context, element, out);
    if (out.size() == before)
        skipped.idsByKind[skippedKindText(element.kind)].push_back(element.id);
}

// One body serves both record types because they share the names mesh, id, name, origin and
// orientation. The remaining fields are filled by readGfcFile after a successful call.
template <class Record>
bool fillBrepRecord(const GFCIO::Element& element, Record& record)
{
    // A null shape fails the cast just as another kind of shape does. The record is then
    // untouched, and the caller notes the element as skipped.
    const auto* body = dynamic_cast<const GFCIO::Element::shapmesh_BrepBody*>(element.shape.get());
    if (!body)
        return false;
    record.mesh = std::make_shared<MoveableMesh>();
    record.id = element.id;
    record.name = element.name;
    record.origin = {float(element.origin[0]), float(element.origin[1]), float(element.origin[2])};
    // Origin and rotation are recorded beside the mesh; the vertices below are copied without
    // either being applied.
    const VORN::Quaternion q = gfcElementRotation(element);
    record.orientation = {q.w, q.x, q.y, q.z};
    MoveableMesh& mesh = *record.mesh;
    for (const auto& loop : body->faces) {
        PolygonData polygon;
        VORN::FastArray<int> indices;
        // Each face gets its own run of vertices, so its indices start at the count so far. For a
        // box of six quads the second face uses 4 to 7, and there are 24 positions before welding.
        const int base = int(mesh.positions->size());
        for (size_t k = 0; k < loop.size(); ++k) {
            indices.push_back(base + int(k));
            mesh.positions->push_back(VORN::Vector3(float(loop[k][0]), float(loop[k][1]), float(loop[k][2])));
        }
        polygon.loops.push_back(std::move(indices));
        mesh.polygons->push_back(std::move(polygon));
    }
    // Welding goes first, as the faces share no vertices until then; normals and bounds come last
    // so that they are taken from the final vertices.
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.updatePolygonNormals();
    mesh.computeBounds();
    return true;
}

}  // namespace

GFC_IO_Import::GFC_IO_Import()
{
    // Grade number to the letter codes that stand for it in bar texts. Both readBarText and the
    // beam notation parsing work from this table, so a change here affects plates and beams alike.
    gradeLetters = {
        {0, {u"A"}},
        {1, {u"B", u"BE", u"BF", u"BFE"}},
        {2, {u"C", u"CE", u"CF", u"CFE", u"D"}},
        {3, {u"E", u"EE", u"EF", u"EFE", u"L"}},
    };
    // GFC ids on the left, importer values on the right. The mapping cannot be reversed: ids 10 to
    // 16 all give 8, and 1, 2 and 17 all give 0.
    concreteGradeMap = {{1, 0},  {2, 0},  {3, 1},  {4, 2},  {5, 3},  {6, 4},  {7, 5},  {8, 6}, {9, 7},
                        {10, 8}, {11, 8}, {12, 8}, {13, 8}, {14, 8}, {15, 8}, {16, 8}, {17, 0}};
    seismicLevelMap = {{1, 3}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 0}};
}

float storeyHeightFromGfc(double height)
{
    // Written as a negation so that NaN also gives the default.
    if (!(height > 0))
        return 3.0f;
    // 3300 becomes 3.3, 4.5 stays 4.5, and exactly 30 is still taken as metres.
    return height > 30 ? float(height * 0.001) : float(height);
}

bool GFC_IO_Import::buildBrepMesh(const GFCIO::Element& element, GfcCableBoxData& record)
{
    return fillBrepRecord(element, record);
}

bool GFC_IO_Import::buildBrepMesh(const GFCIO::Element& element, GfcWaterStopData& record)
{
    return fillBrepRecord(element, record);
}

// Returns how many characters were consumed, counted from the starting position to the end of the
// digits, so that the caller can go on behind them; 0 means that no code was found and both
// outputs are unchanged. "C12@200" gives grade 2 and number 12 and returns 3.
size_t GFC_IO_Import::readBarText(std::u16string_view text, size_t from, int32_t& grade, int32_t& number) const
{
    if (from > text.size())
        return 0;
    // Codes are tried in table order, and the first one that occurs anywhere from the starting
    // position on is used, wherever it stands. A short code also catches the longer ones: in
    // "CE12" the entry C matches, and the E is stepped over on the way to the digits.
    for (const auto& [g, codes] : gradeLetters)
        for (const VORN::UTFString& code : codes) {
            const std::u16string& c = code.asWStr();
            const size_t p = text.find(c, from);
            if (p == std::u16string_view::npos)
                continue;
            grade = g;
            const auto isDigit = [](char16_t ch) { return ch >= u'0' && ch <= u'9'; };
            size_t d = p;
            while (d < text.size() && !isDigit(text[d]))
                ++d;
            size_t e = d;
            int64_t value = 0;
            while (e < text.size() && isDigit(text[e])) {
                // The value stops growing at nine digits, so the largest result, 999999999, fits
                // in int32_t. Further digits are still stepped over, so the returned length covers
                // the whole number.
                if (value < 100000000)
                    value = value * 10 + (text[e] - u'0');
                ++e;
            }
            // A code with no digits after it sets the grade but leaves number as the caller gave
            // it.
            if (d < text.size())
                number = int32_t(value);
            return e - from;
        }
    return 0;
}

// Works per outline: an element with several swept shapes gives several sections with the same id
// and name, and one with no outline adds nothing. For a wall, the children's outlines are gathered
// once before the loop and then matched to each section by position.
void GFC_IO_Import::convertElement(const ConversionContext& context, GFCIO::Element& element,
                                   std::vector<ElementSection>& out)
{
    std::vector<ShapeOutline> outlines = shapeOutlines(element, true, false);
    std::vector<ShapeOutline> candidates;
    if (element.kind == GFCIO::kWall)
        for (GFCIO::BaseObject* child : element.children)
            if (auto* c = dynamic_cast<GFCIO::Element*>(child)) {
                auto more = shapeOutlines(*c, false, true);
                candidates.insert(candidates.end(), std::make_move_iterator(more.begin()),
                                  std::make_move_iterator(more.end()));
            }

    for (ShapeOutline& o : outlines) {
        // The reference stays valid for the whole pass because out is not added to again until the
        // next one.
        ElementSection& s = out.emplace_back();
        s.outline = VORN::FastArray<VORN::Vector2>(o.outline.begin(), o.outline.end());
        s.start = o.start;
        s.end = o.end;
        s.width = o.width;
        s.height = o.height;
        s.elevation = o.bottom;
        s.id = element.id;
        s.name = element.name;

        auto comment = std::make_shared<SearchResult::GfcCommentSetting>();
        comment->coverThickness = element.protectiveThickness;
        comment->thickness = element.thickness;
        // An id missing from the table leaves the setting's initial value; the seismic level works
        // the same way.
        if (auto it = concreteGradeMap.find(element.concGradeId); it != concreteGradeMap.end())
            comment->concreteGrade = it->second;
        if (auto it = seismicLevelMap.find(element.aseismaticLevel); it != seismicLevelMap.end())
            comment->seismicLevel = it->second;
        comment->postCast = element.precastSlabPostCasting;
        s.commentSetting = comment;

        if (auto* plate = dynamic_cast<GFCIO::Plate*>(&element)) {
            // One setting per plan direction, 0 along x and 1 along y. The smallest bar spacing
            // wins, and on a tie the first one stays.
            const GFCIO::PlateRbSetting* chosen[2] = {nullptr, nullptr};
            for (const GFCIO::PlateRbSetting* rb : plate->rebarSettings) {
                const double dx = rb->lineEnd[0] - rb->lineStart[0], dy = rb->lineEnd[1] - rb->lineStart[1];
                // A line shorter than 0.001 has no usable direction and is passed over.
                if (dx * dx + dy * dy < 1e-6)
                    continue;
                // The larger component decides: a line from (0, 0) to (3, 1) counts as 0, while an
                // exact diagonal counts as 1.
                const int dir = std::fabs(dy) < std::fabs(dx) ? 0 : 1;
                if (!chosen[dir] || rb->barSpacing < chosen[dir]->barSpacing)
                    chosen[dir] = rb;
            }
            if (chosen[0] || chosen[1]) {
                auto rb = std::make_shared<SearchResult::GfcRbSetting>();
                // Both directions use the same slot order, first diameter, second diameter, grade,
                // spacing, so that one loop can fill x and y.
                int32_t* groups[2][4] = {{&rb->xDiameter, &rb->xSecondDiameter, &rb->xGrade, &rb->xSpacing},
                                         {&rb->yDiameter, &rb->ySecondDiameter, &rb->yGrade, &rb->ySpacing}};
                for (int dir = 0; dir < 2; ++dir) {
                    if (!chosen[dir])
                        continue;
                    const std::u16string& text = chosen[dir]->barSpec;
                    *groups[dir][3] = chosen[dir]->barSpacing;
                    int32_t number1 = 0, grade1 = 2, number2 = 0, grade2 = 2;
                    // For "C8/C10" the first read gives 8 and returns 2, the slash is found at
                    // index 2, and the second read starts at 3 and gives 10. Without a slash the
                    // second number stays 0.
                    const size_t n = readBarText(text, 0, grade1, number1);
                    if (const size_t slash = text.find(u'/', n); slash != std::u16string::npos)
                        readBarText(text, slash + 1, grade2, number2);
                    // Zero means that no number was read, and the setting then keeps its initial
                    // values.
                    if (number1 != 0) {
                        *groups[dir][0] = number1;
                        *groups[dir][2] = grade1;
                    }
                    if (number2 != 0)
                        *groups[dir][1] = number2;
                }
                s.rbSetting = rb;
            }
        } else if (auto* beam = dynamic_cast<GFCIO::Beam*>(&element)) {
            // A beam without any bar text gets no notation, even though its section size is known.
            if (!beam->topBar.empty() || !beam->bottomBar.empty() || !beam->sideBar.empty() || !beam->hoopBar.empty()) {
                auto notation = std::make_shared<UniformSetting>();
                notation->spanCount = 1;
                notation->reset();
                // The element's name, then the through bars (the bottom text when there are no
                // top bars, so that it stands twice), the bottom, side and hoop texts, as a
                // drawing's notation lines; the section and level difference come from the
                // element itself.
                std::vector<std::u16string> lines;
                for (const std::u16string* text : {&element.name, beam->topBar.empty() ? &beam->bottomBar : &beam->topBar,
                                                   &beam->bottomBar, &beam->sideBar, &beam->hoopBar})
                    if (!text->empty())
                        lines.push_back(*text);
                parseNotationTokens(lines, gradeLetters, gradeLetters, *notation);
                // Set after the parsing, so that the element's own size replaces one that the
                // texts may have given. Metres become whole millimetres, 0.3 to 300; rounding
                // matters because a single-precision product can fall just below the whole number.
                notation->flags |= UniformSetting::hasSection;
                notation->width = int32_t(std::lround(s.width * 1000.0f));
                notation->height = int32_t(std::lround(s.height * 1000.0f));
                const float e = float(beam->startPtTopElev);  // single precision, like the height
                // Only an elevation smaller than the beam's height counts as a level difference:
                // with a height of 0.6, -0.05 is set and 3.2 is not. An elevation of 0 is set as
                // well.
                if (std::fabs(e) < s.height) {
                    notation->flags |= UniformSetting::hasLevelDifference;
                    notation->levelDifference = e;
                }
                s.notation = notation;
            }
        } else if (auto* column = dynamic_cast<GFCIO::Column*>(&element)) {
            // Columns with the same parameters share one library entry, which their sections refer
            // to by name. Without a record or a library the section's settingsName is left alone.
            if (auto record = makeColumnSetting(*this, *column, s); record && context.columnLibrary) {
                std::shared_ptr<propertyBase> used;
                for (const auto& existing : context.columnLibrary->snapshot())
                    if (auto* c = dynamic_cast<const Column2D_Data*>(existing.get()); c && c->sameParameters(*record)) {
                        used = existing;
                        break;
                    }
                if (!used) {
                    // Made unique before the insertion because sections identify the setting by
                    // name alone. The name used below is read from the entry that insertIfAbsent
                    // returns, not from record.
                    record->name = context.columnLibrary->makeUniqueName(record->name);
                    used = context.columnLibrary->insertIfAbsent(record);
                }
                s.settingsName = used->name;
            }
        }

        if (element.kind == GFCIO::kWall) {
            VORN::Vector3 dir = s.end - s.start;
            dir.normalise();
            // Positions along the wall are compared on its dominant plan axis only. Ordering the
            // ends into lo and hi makes the range test independent of the direction in which the
            // wall runs.
            const bool alongX = std::fabs(dir.x) > std::fabs(dir.z);
            const auto key = [alongX](const VORN::Vector3& v) { return alongX ? v.x : v.z; };
            VORN::Vector3 lo = s.start, hi = s.end;
            if (key(hi) < key(lo))
                std::swap(lo, hi);
            for (const ShapeOutline& c : candidates) {
                const VORN::Vector3 cdir = (c.end - c.start).normalisedCopy();
                const VORN::Vector3 m = (c.start + c.end) * 0.5f;
                // A candidate belongs to this section when its path crosses the wall at a right
                // angle, within about 0.06 degrees, and the path's middle lies between the wall's
                // ends, both included. The empty test also protects the read of outline[0] below.
                if (std::fabs(cdir.dotProduct(dir)) > 0.001f || key(m) < key(lo) || key(m) > key(hi) || c.outline.empty())
                    continue;
                float minX = c.outline[0].x, maxX = minX;
                for (const VORN::Vector2& p : c.outline) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                }
                // Horizontal direction across the candidate's path and so along the wall: a path
                // along (0, 0, 1) gives (1, 0, 0). The outline's x range is laid off along it from
                // the path's middle, so -0.5 to 0.5 around x = 2 gives 1.5 and 2.5.
                const VORN::Vector3 e = VORN::Vector3::UNIT_Y.crossProduct(cdir);
                // Heights in the pair count from this level. With start.y 3 and a wall height of 3
                // it is 0, so a candidate with bottom 0.9 and height 1.2 gives 0.9 and 2.1.
                const float base = s.start.y - s.height;
                const VORN::Vector3 a = m + e * minX, b = m + e * maxX;
                s.pointPairs.emplace_back(VORN::Vector3(a.x, c.bottom - base, a.z),
                                          VORN::Vector3(b.x, c.bottom + c.height - base, b.z));
            }
        }
    }
}

bool GFC_IO_Import::canImport(const std::u16string& path, std::string* error)
{
    // The whole file is read into a local model that is dropped on return, so the importer's
    // floors are not touched.
    GfcModel model;
    if (!readGfcModel(model, path.c_str(), error))
        return false;
    // The test for no buildings must come first, since front() needs one. Only the first building
    // counts, as in readGfcFile.
    if (model.buildings.empty() || nonEmptyFloors(*model.buildings.front()).empty()) {
        if (error)
            *error = model.buildings.empty() ? "no building" : "no storey holds elements";
        return false;
    }
    return true;
}

// Appends one floor record and one skip list per non-empty storey and does not clear what either
// vector held before. Elements that give nothing are noted in the skip list and do not make the
// import fail. A building without a non-empty storey returns true with nothing added.
bool GFC_IO_Import::readGfcFile(const std::u16string& path, std::string* error)
{
    GfcModel model;
    if (!readGfcModel(model, path.c_str(), error))
        return false;
    if (model.buildings.empty()) {
        if (error)
            *error = "no building";
        return false;
    }
    GFCIO::Building& building = *model.buildings.front();
    // Has to run before the loop, which copies grid coordinates into the record without converting
    // them.
    building.convertToModelSpace();

    ConversionContext context;
    context.columnLibrary = &getPropertyLibrary(kColumnLibrary);

    for (GFCIO::Floor* floor : nonEmptyFloors(building)) {
        GfcFloorRecord& record = floors.emplace_back();
        SkippedElements& skip = skipped.emplace_back();
        if (floor->height != 0)
            record.storeyHeight = storeyHeightFromGfc(floor->height);

        for (const GFCIO::GridDot* grid : floor->gridDots) {
            // An axis record has room for one start and one end, so a grid line with any other
            // number of points is left out.
            if (grid->points.size() != 2)
                continue;
            const auto& p0 = grid->points[0];
            const auto& p1 = grid->points[1];
            // Grid points are relative to the grid's origin: with an origin x of 10, points at 0
            // and 5 give a start of 10 and an end of 15. The y component is not used in plan.
            const double ox = grid->origin[0], oz = grid->origin[2];
            GfcAxisLine axis{grid->name, float(p1[0] + ox), float(p1[2] + oz), float(p0[0] + ox), float(p0[2] + oz)};
            (grid->orientation != 0 ? record.yAxisLines : record.xAxisLines).push_back(std::move(axis));
        }

        // The spare room allows for elements that give several sections; the vectors can still
        // grow beyond it.
        record.plateSections.reserve(floor->plates.size() + 50);
        record.columnSections.reserve(floor->columns.size() + 50);
        record.beamSections.reserve(floor->beams.size() + 50);
        record.wallSections.reserve(floor->walls.size() + 50);
        for (GFCIO::Plate* plate : floor->plates) {
            // Marks where this plate's sections begin. An index is kept because adding sections
            // can move the vector's storage.
            const size_t first = record.plateSections.size();
            convertInto(*this, context, *plate, record.plateSections, skip);
            for (GFCIO::SlabJoint* joint : plate->joints)
                convertInto(*this, context, *joint, record.plateJointSections, skip);
            // Holes are collected apart and then copied to every section of this plate: two
            // sections and three hole sections give three children each. They are converted even
            // when the plate gave no section, so that holes without an outline are still noted as
            // skipped.
            std::vector<ElementSection> holes;
            for (GFCIO::SlabHole* hole : plate->holes)
                convertInto(*this, context, *hole, holes, skip);
            for (size_t k = first; k < record.plateSections.size(); ++k)
                record.plateSections[k].children = holes;
        }
        for (GFCIO::Column* column : floor->columns)
            convertInto(*this, context, *column, record.columnSections, skip);
        for (GFCIO::Beam* beam : floor->beams)
            convertInto(*this, context, *beam, record.beamSections, skip);
        for (GFCIO::Wall* wall : floor->walls)
            convertInto(*this, context, *wall, record.wallSections, skip);

        record.cableBoxes.reserve(floor->cableBoxes.size());
        for (GFCIO::CableBox* box : floor->cableBoxes) {
            GfcCableBoxData data;
            // Cable boxes and water stops become meshes instead of sections, so they bypass
            // convertInto and a failure is noted here under the same kind of key.
            if (!buildBrepMesh(*box, data)) {
                skip.idsByKind[skippedKindText(GFCIO::kCableBox)].push_back(box->id);
                continue;
            }
            data.elementName = box->elementName;
            data.devElev = box->devElev;
            record.cableBoxes.push_back(std::move(data));
        }
        record.waterStops.reserve(floor->waterStops.size());
        for (GFCIO::WaterStop* stop : floor->waterStops) {
            GfcWaterStopData data;
            if (!buildBrepMesh(*stop, data)) {
                skip.idsByKind[skippedKindText(GFCIO::kWaterStop)].push_back(stop->id);
                continue;
            }
            // Placement, id and name were set by buildBrepMesh; what is copied here comes from the
            // water stop itself.
            data.devElev = stop->devElev;
            data.nominalDiameter = stop->nominalDiameter;
            data.casingOuterDiameter = stop->casingOuterDiameter;
            record.waterStops.push_back(std::move(data));
        }
    }
    return true;
}

}  // namespace zel
