/*
 * Turns the recorded drawing into a JSON tree that tests can compare with a dump of the same
 * shape. toJson walks the recorded tables, blocks and entities, and hands each entity to
 * entityJson, which writes the common fields first and then those of the type named by eType.
 * Insert attributes go through entityJson again, while hatch boundary edges have a smaller form of
 * their own. Nothing here changes the recording, so toJson can be called repeatedly. Angles need
 * care: some fields are converted from radians to degrees and others go out as stored.
 */
#include "RecordingReceiver.h"

#include <cmath>
#include <cstdio>

using minijson::Value;

namespace {

// Applied to the fields held in radians, so pi/2 comes out as 90 up to rounding. Applying it to a
// field that already holds degrees would scale it twice.
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

Value vec(const DRW_Coord& c) { return minijson::array({minijson::number(c.x), minijson::number(c.y), minijson::number(c.z)}); }
Value num(double d) { return minijson::number(d); }
Value str(const std::string& s) { return minijson::string(s); }

// Upper-case hex without prefix or leading zeros: 255 gives "FF" and 0 gives "0". A 32-bit value
// needs at most eight digits and the end mark, so the buffer has room to spare.
std::string handleHex(duint32 h) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", h);
    return buf;
}

// kind has to be set along with the members, because a default Value is not marked as an object.
Value object(std::initializer_list<std::pair<const std::string, Value>> items) {
    Value v;
    v.kind = Value::Kind::Object;
    v.object = items;
    return v;
}

// Gives the type name used in the dump. All dimension kinds share one name and are told apart by
// "dimtype". ATTRIB maps to "ATTDEF" because an attribute met on its own is a definition;
// entityJson renames those that hang on an insert.
const char* typeName(const DRW_Entity& e) {
    switch (e.eType) {
    case DRW::E3DFACE: return "3DFACE";
    case DRW::ARC: return "ARC";
    case DRW::ATTRIB: return "ATTDEF";
    case DRW::CIRCLE: return "CIRCLE";
    case DRW::DIMALIGNED: case DRW::DIMLINEAR: case DRW::DIMRADIAL: case DRW::DIMDIAMETRIC: case DRW::DIMANGULAR:
    case DRW::DIMANGULAR3P: case DRW::DIMORDINATE: case DRW::DIMENSION: return "DIMENSION";
    case DRW::ELLIPSE: return "ELLIPSE";
    case DRW::HATCH: return "HATCH";
    case DRW::IMAGE: return "IMAGE";
    case DRW::INSERT: return "INSERT";
    case DRW::LEADER: return "LEADER";
    case DRW::LINE: return "LINE";
    case DRW::LWPOLYLINE: return "LWPOLYLINE";
    case DRW::MLINE: return "MLINE";
    case DRW::MTEXT: return "MTEXT";
    case DRW::POINT: return "POINT";
    case DRW::POLYLINE: return "POLYLINE";
    case DRW::RAY: return "RAY";
    case DRW::SOLID: return "SOLID";
    case DRW::SPLINE: return "SPLINE";
    case DRW::TEXT: return "TEXT";
    case DRW::TRACE: return "TRACE";
    case DRW::VIEWPORT: return "VIEWPORT";
    case DRW::XLINE: return "XLINE";
    default: return "?";
    }
}

// Takes the object by value and returns it with the text fields added, so the common fields set by
// the caller are kept. The rotation is written as stored, without conversion.
Value textJson(const DRW_Text& t, Value d) {
    d.object["text"] = str(t.text);
    d.object["insert"] = vec(t.basePoint);
    d.object["height"] = num(t.height);
    d.object["rotation"] = num(t.angle);
    d.object["style"] = str(t.style);
    d.object["halign"] = num(t.alignH);
    d.object["valign"] = num(t.alignV);
    d.object["width"] = num(t.widthscale);
    d.object["align_point"] = vec(t.secPoint);
    return d;
}

Value pointList(const std::vector<DRW_Coord>& pts) {
    std::vector<Value> v;
    for (const auto& p : pts) v.push_back(vec(p));
    return minijson::array(std::move(v));
}

Value numberList(const std::vector<double>& xs) {
    std::vector<Value> v;
    for (double x : xs) v.push_back(num(x));
    return minijson::array(std::move(v));
}

// Describes one edge of a hatch boundary. Arc and ellipse angles are both converted to degrees
// here, unlike the parameters of a free-standing ellipse in entityJson.
Value edgeJson(const DRW_Entity& e) {
    switch (e.eType) {
    case DRW::LINE: {
        const auto& l = static_cast<const DRW_Line&>(e);
        return object({{"kind", str("line")}, {"start", vec(l.basePoint)}, {"end", vec(l.secPoint)}});
    }
    case DRW::ARC: {
        const auto& a = static_cast<const DRW_Arc&>(e);
        return object({{"kind", str("arc")}, {"center", vec(a.basePoint)}, {"radius", num(a.radious)},
                       {"start_angle", num(a.staangle * kRadToDeg)}, {"end_angle", num(a.endangle * kRadToDeg)},
                       {"ccw", num(a.isccw)}});
    }
    case DRW::ELLIPSE: {
        const auto& el = static_cast<const DRW_Ellipse&>(e);
        return object({{"kind", str("ellipse")}, {"center", vec(el.basePoint)}, {"major_axis", vec(el.secPoint)},
                       {"ratio", num(el.ratio)}, {"start_angle", num(el.staparam * kRadToDeg)},
                       {"end_angle", num(el.endparam * kRadToDeg)}, {"ccw", num(el.isccw)}});
    }
    case DRW::SPLINE: {
        const auto& s = static_cast<const DRW_Spline&>(e);
        return object({{"kind", str("spline")}, {"degree", num(s.degree)}, {"knots", numberList(s.knotslist)},
                       {"control_points", pointList(s.controllist)}});
    }
    // An unknown edge still takes its place in the list, so the number and order of edges stay
    // comparable.
    default: return object({{"kind", str("?")}});
    }
}

}  // namespace

// The static casts below trust eType, so it must match the object's real class; a record with a
// wrong eType would be read as something it is not.
Value RecordingReceiver::entityJson(const DRW_Entity& e) {
    Value d = object({{"type", str(typeName(e))}, {"handle", str(handleHex(e.handle))}, {"layer", str(e.layer)},
                      {"color", num(e.color)}, {"linetype", str(e.lineType)}});
    // Captures d by reference, so it goes on writing to the result even after d has been assigned
    // anew, as the text cases do.
    auto set = [&d](const char* key, Value v) { d.object[key] = std::move(v); };
    switch (e.eType) {
    case DRW::LINE: {
        const auto& l = static_cast<const DRW_Line&>(e);
        set("start", vec(l.basePoint));
        set("end", vec(l.secPoint));
        break;
    }
    case DRW::RAY:
    case DRW::XLINE: {
        // Rays and construction lines are read as lines: secPoint holds the direction and goes out
        // as stored, without being normalised here.
        const auto& l = static_cast<const DRW_Line&>(e);
        set("start", vec(l.basePoint));
        set("unit_vector", vec(l.secPoint));
        break;
    }
    case DRW::POINT: set("location", vec(static_cast<const DRW_Point&>(e).basePoint)); break;
    case DRW::CIRCLE:
    case DRW::ARC: {
        // An arc is read through its circle part for centre and radius, then gets its two angles,
        // converted to degrees.
        const auto& c = static_cast<const DRW_Circle&>(e);
        set("center", vec(c.basePoint));
        set("radius", num(c.radious));
        if (e.eType == DRW::ARC) {
            const auto& a = static_cast<const DRW_Arc&>(e);
            set("start_angle", num(a.staangle * kRadToDeg));
            set("end_angle", num(a.endangle * kRadToDeg));
        }
        break;
    }
    case DRW::ELLIPSE: {
        // The parameters stay as stored, so a full ellipse from 0 to 2 pi shows about 6.283 as its
        // end and not 360.
        const auto& el = static_cast<const DRW_Ellipse&>(e);
        set("center", vec(el.basePoint));
        set("major_axis", vec(el.secPoint));
        set("ratio", num(el.ratio));
        set("start_param", num(el.staparam));
        set("end_param", num(el.endparam));
        break;
    }
    case DRW::TRACE:
    case DRW::SOLID:
    case DRW::E3DFACE: {
        // All four corners are written in stored order for the three types; the edge visibility
        // flags exist only for 3DFACE.
        const auto& t = static_cast<const DRW_Trace&>(e);
        set("vtx", minijson::array({vec(t.basePoint), vec(t.secPoint), vec(t.thirdPoint), vec(t.fourPoint)}));
        if (e.eType == DRW::E3DFACE) set("invisible", num(static_cast<const DRW_3Dface&>(e).invisibleflag));
        break;
    }
    case DRW::TEXT: d = textJson(static_cast<const DRW_Text&>(e), d); break;
    case DRW::ATTRIB: {
        const auto& a = static_cast<const DRW_Attrib&>(e);
        // textJson returns a whole new object, so it must be assigned before the tag is set; the
        // other way round works only because d is passed along with what it holds.
        d = textJson(a, d);
        set("tag", str(a.tag));
        break;
    }
    case DRW::MTEXT: {
        // If an X axis was given, its direction decides the rotation: an axis of (0, 1) gives 90
        // degrees. Otherwise the stored angle is written without conversion.
        const auto& m = static_cast<const DRW_MText&>(e);
        set("text", str(m.text));
        set("insert", vec(m.basePoint));
        set("height", num(m.height));
        set("width", num(m.widthscale));
        set("attachment_point", num(m.textgen));
        set("rotation", num(m.haveXAxis ? std::atan2(m.secPoint.y, m.secPoint.x) * kRadToDeg : m.angle));
        break;
    }
    case DRW::LWPOLYLINE: {
        // Bit 1 of the flags means closed, so flags of 129 give 1 and 128 give 0. The other bits
        // are not shown in the dump.
        const auto& p = static_cast<const DRW_LWPolyline&>(e);
        set("closed", num(p.flags & 1));
        set("elevation", num(p.elevation));
        std::vector<Value> vs;
        for (const auto& v : p.vertlist)
            vs.push_back(minijson::array({num(v.x), num(v.y), num(v.stawidth), num(v.endwidth), num(v.bulge)}));
        set("vertices", minijson::array(std::move(vs)));
        break;
    }
    case DRW::POLYLINE: {
        // Here the flags are written whole, unlike the closed bit alone for LWPOLYLINE, and the
        // vertices carry a z but no widths.
        const auto& p = static_cast<const DRW_Polyline&>(e);
        set("flags", num(p.flags));
        std::vector<Value> vs;
        for (const auto& v : p.vertlist)
            vs.push_back(minijson::array({num(v.basePoint.x), num(v.basePoint.y), num(v.basePoint.z), num(v.bulge)}));
        set("vertices", minijson::array(std::move(vs)));
        break;
    }
    case DRW::SPLINE: {
        const auto& s = static_cast<const DRW_Spline&>(e);
        set("degree", num(s.degree));
        set("flags", num(s.flags));
        set("knots", numberList(s.knotslist));
        set("control_points", pointList(s.controllist));
        set("weights", numberList(s.weightlist));
        set("fit_points", pointList(s.fitlist));
        break;
    }
    case DRW::INSERT: {
        // The insert's angle is held in radians and converted, while text and dimension angles go
        // out as stored.
        const auto& i = static_cast<const DRW_Insert&>(e);
        set("name", str(i.name));
        set("insert", vec(i.basePoint));
        set("xscale", num(i.xscale));
        set("yscale", num(i.yscale));
        set("zscale", num(i.zscale));
        set("rotation", num(i.angle * kRadToDeg));
        std::vector<Value> as;
        for (const auto& a : i.attlist) {
            Value av = entityJson(*a);
            // The recursive call labelled it "ATTDEF"; on an insert it is an attribute with a
            // value, so the name is replaced.
            av.object["type"] = str("ATTRIB");
            as.push_back(std::move(av));
        }
        set("attribs", minijson::array(std::move(as)));
        break;
    }
    case DRW::DIMALIGNED: case DRW::DIMLINEAR: case DRW::DIMRADIAL: case DRW::DIMDIAMETRIC: case DRW::DIMANGULAR:
    case DRW::DIMANGULAR3P: case DRW::DIMORDINATE: case DRW::DIMENSION: {
        // The low three bits hold the kind of dimension and higher bits are flags, so a type of
        // 161 gives 1. The points are written for every kind, including those the kind does not
        // use.
        const auto& m = static_cast<const DRW_Dimension&>(e);
        set("dimtype", num(m.type & 7));
        set("defpoint", vec(m.defPoint));
        set("text_midpoint", vec(m.textPoint));
        set("dimstyle", str(m.style));
        set("block", str(m.name));
        set("text", str(m.text));
        set("defpoint2", vec(m.def1));
        set("defpoint3", vec(m.def2));
        set("defpoint4", vec(m.circlePoint));
        set("defpoint5", vec(m.arcPoint));
        set("angle", num(m.angle));
        break;
    }
    case DRW::LEADER: {
        const auto& l = static_cast<const DRW_Leader&>(e);
        set("vertices", pointList(l.vertexlist));
        set("dimstyle", str(l.style));
        break;
    }
    case DRW::HATCH: {
        const auto& h = static_cast<const DRW_Hatch&>(e);
        set("pattern", str(h.name));
        set("solid", num(h.solid));
        set("seeds", pointList(h.seedlist));
        std::vector<Value> paths;
        for (const auto& loop : h.looplist) {
            // Bit 2 marks a polyline boundary, tested alone because other bits may be set with it:
            // type 7 is a polyline, type 1 a list of edges.
            if (loop->type & 2) {
                Value p = object({{"kind", str("polyline")}});
                // An empty loop, or a first object of another class, leaves poly null. The path is
                // then still written, as open and without vertices, so the count of paths holds.
                const DRW_LWPolyline* poly = loop->objlist.empty() ? nullptr : dynamic_cast<const DRW_LWPolyline*>(loop->objlist[0].get());
                std::vector<Value> vs;
                if (poly)
                    for (const auto& v : poly->vertlist) vs.push_back(minijson::array({num(v.x), num(v.y), num(v.bulge)}));
                p.object["closed"] = num(poly ? poly->flags & 1 : 0);
                p.object["vertices"] = minijson::array(std::move(vs));
                paths.push_back(std::move(p));
            } else {
                std::vector<Value> edges;
                for (const auto& ed : loop->objlist) edges.push_back(edgeJson(*ed));
                paths.push_back(object({{"kind", str("edges")}, {"edges", minijson::array(std::move(edges))}}));
            }
        }
        set("paths", minijson::array(std::move(paths)));
        break;
    }
    case DRW::IMAGE: {
        // "image_def" is formatted by the same handleHex as the handles in "imagedefs", so the two
        // strings can be matched.
        const auto& i = static_cast<const DRW_Image&>(e);
        set("insert", vec(i.basePoint));
        set("u_pixel", vec(i.secPoint));
        set("v_pixel", vec(i.vVector));
        set("image_size", minijson::array({num(i.sizeu), num(i.sizev)}));
        set("image_def", str(handleHex(i.ref)));
        break;
    }
    case DRW::VIEWPORT: {
        const auto& v = static_cast<const DRW_Viewport&>(e);
        set("center", vec(v.basePoint));
        set("width", num(v.pswidth));
        set("height", num(v.psheight));
        break;
    }
    case DRW::MLINE: {
        const auto& m = static_cast<const DRW_MLine&>(e);
        set("style_name", str(m.style));
        set("scale", num(m.scale));
        set("justification", num(m.justification));
        set("flags", num(m.flags));
        set("start", vec(m.basePoint));
        // Joins parallel x and y lists into points with z = 0. The shorter list sets the count:
        // three x values and two y values give two points.
        auto pairs = [](const std::vector<double>& xs, const std::vector<double>& ys) {
            std::vector<Value> v;
            for (size_t k = 0; k < std::min(xs.size(), ys.size()); ++k) v.push_back(vec(DRW_Coord(xs[k], ys[k], 0.0)));
            return minijson::array(std::move(v));
        };
        set("vertices", pairs(m.vertexX, m.vertexY));
        set("directions", pairs(m.directionX, m.directionY));
        set("miters", pairs(m.miterX, m.miterY));
        break;
    }
    // Types without a case keep the common fields, so they still show up in the dump.
    default: break;
    }
    return d;
}

// Tables appear in recorded order. The counters, viewports and comments are not part of the dump;
// tests read those from the members.
Value RecordingReceiver::toJson() const {
    Value out = object({});
    Value header = object({});
    std::string s;
    // this-> is needed because the local header hides the member. A variable the drawing lacks is
    // left out, not written as empty.
    if (this->header.getStr("$ACADVER", &s)) header.object["$ACADVER"] = str(s);
    if (this->header.getStr("$DWGCODEPAGE", &s)) header.object["$DWGCODEPAGE"] = str(s);
    DRW_Coord c;
    if (this->header.getCoord("$INSBASE", &c)) header.object["$INSBASE"] = vec(c);
    out.object["header"] = header;

    std::vector<Value> v;
    for (const auto& l : layers)
        v.push_back(object({{"name", str(l.name)}, {"color", num(l.color)}, {"linetype", str(l.lineType)}, {"flags", num(l.flags)}}));
    out.object["layers"] = minijson::array(std::move(v));
    // v is reused for every table. A moved-from vector has no promised content, so it is cleared
    // before the next one is filled.
    v.clear();
    for (const auto& l : ltypes) v.push_back(object({{"name", str(l.name)}, {"description", str(l.desc)}}));
    out.object["ltypes"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& t : styles)
        v.push_back(object({{"name", str(t.name)}, {"font", str(t.font)}, {"height", num(t.height)}, {"width", num(t.width)}}));
    out.object["styles"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& t : dimstyles)
        v.push_back(object({{"name", str(t.name)}, {"dimscale", num(t.dimscale)}, {"dimasz", num(t.dimasz)}, {"dimtxt", num(t.dimtxt)}}));
    out.object["dimstyles"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& a : appids) v.push_back(str(a.name));
    out.object["appids"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& b : blocks) {
        std::string upper = b->block.name;
        // The cast to unsigned char matters for names with bytes above 127, which may be negative
        // as char and are not valid arguments to toupper.
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The comparison ignores case, so "*Model_Space" is skipped along with anything recorded
        // inside it. "*Paper_Space0" is not equal to either name and stays in, under its original
        // spelling.
        if (upper == "*MODEL_SPACE" || upper == "*PAPER_SPACE") continue;
        std::vector<Value> es;
        for (const auto& e : b->entities) es.push_back(entityJson(*e));
        v.push_back(object({{"name", str(b->block.name)}, {"base", vec(b->block.basePoint)}, {"entities", minijson::array(std::move(es))}}));
    }
    out.object["blocks"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& e : entities) v.push_back(entityJson(*e));
    out.object["entities"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& m : mlineStyles)
        v.push_back(object({{"name", str(m.name)}, {"flags", num(m.flags)}, {"start_angle", num(m.startAngle)},
                            {"end_angle", num(m.endAngle)}, {"offsets", numberList(m.offsets)}}));
    out.object["mlinestyles"] = minijson::array(std::move(v));
    v.clear();
    for (const auto& d : imageDefs) v.push_back(object({{"handle", str(handleHex(d.handle))}, {"filename", str(d.name)}}));
    out.object["imagedefs"] = minijson::array(std::move(v));
    return out;
}
