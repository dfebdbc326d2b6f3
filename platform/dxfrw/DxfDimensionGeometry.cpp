// The picture of a dimension (its geometry block), drawn from its dimension style the way CAD
// programs draw it: extension lines, the dimension line or arc, arrows or ticks and the text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "DxfWriteState.h"

namespace dxfrw {

namespace {

struct V2 {
    double x = 0.0;
    double y = 0.0;
};

V2 v2(const DRW_Coord& c) { return {c.x, c.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, double s) { return {a.x * s, a.y * s}; }
double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double len(V2 a) { return std::sqrt(dot(a, a)); }
V2 unit(V2 a, V2 fallback = {1, 0}) {
    const double l = len(a);
    return l > 1e-12 ? a * (1.0 / l) : fallback;
}
V2 perp(V2 a) { return {-a.y, a.x}; }
double angleOf(V2 a) { return std::atan2(a.y, a.x); }

constexpr double kRadToDeg = 57.29577951308232;

class Painter {
public:
    // lean: the records are put into `out` as its room allows (the caller reserves it) with the
    // names they share made once; otherwise each record names its line type and layer anew and
    // `out` grows as it must. The same records either way. Without `out` (lean only) the records
    // are only counted.
    Painter(const DRW_Dimstyle& s, const std::string& arrowBlock, double z, int type, bool lean,
            std::vector<std::unique_ptr<DRW_Entity>>* out)
        : out_(out), st_(s), arrow_(arrowBlock), z_(z), f_(s.dimscale > 0.0 ? s.dimscale : 1.0), type_(type),
          lean_(lean) {
        if (lean) {
            ticks_ = st_.dimtsz > 0.0 || sameUpper(arrowBlock, "_ARCHTICK") || sameUpper(arrowBlock, "_OBLIQUE");
        } else {
            const std::string up = upperName(arrowBlock);
            ticks_ = st_.dimtsz > 0.0 || up == "_ARCHTICK" || up == "_OBLIQUE";
        }
    }

    // The dimension's kind (0..6) and flags (64 ordinate along x, 128 text at its own place).
    int type() const { return type_; }
    bool lean() const { return lean_; }
    double f() const { return f_; }
    bool ticks() const { return ticks_; }
    // How far the dimension line stops short of an arrow's tip: filled arrows drawn here cover
    // the line up to their base; ticks and block arrows meet the line at their insertion point.
    double arrowInset() const { return ticks_ || !arrow_.empty() ? 0.0 : std::max(0.0, st_.dimasz * f_); }

    void line(V2 a, V2 b, int color) {
        if (counted())
            return;
        DRW_Line* l = record<DRW_Line>(DRW::LINE);
        l->basePoint = DRW_Coord(a.x, a.y, z_);
        l->secPoint = DRW_Coord(b.x, b.y, z_);
        l->color = color;
        setByBlock(*l);
        l->lWeight = DRW_LW_Conv::widthByBlock;
    }

    void arc(V2 c, double r, double a0, double a1, int color) {
        if (counted())
            return;
        DRW_Arc* a = record<DRW_Arc>(DRW::ARC);
        a->basePoint = DRW_Coord(c.x, c.y, z_);
        a->radious = r;
        a->staangle = a0;
        a->endangle = a1;
        a->color = color;
        setByBlock(*a);
        a->lWeight = DRW_LW_Conv::widthByBlock;
    }

    // An arrow with its tip at p pointing along dir.
    void arrow(V2 p, V2 dir) {
        const double size = st_.dimasz * f_;
        const int color = st_.dimclrd;
        if (st_.dimtsz > 0.0) {
            // An oblique stroke reaching DIMTSZ along and across the line on either side of p.
            const double h = st_.dimtsz * f_;
            const V2 d = unit(dir);
            const V2 k = d + perp(d);
            line(p - k * h, p + k * h, color);
            return;
        }
        if (size <= 0.0 || counted())
            return;
        if (!arrow_.empty()) {
            DRW_Insert* ins = record<DRW_Insert>(DRW::INSERT);
            ins->name = arrow_;
            ins->basePoint = DRW_Coord(p.x, p.y, z_);
            ins->xscale = ins->yscale = ins->zscale = size;
            ins->angle = angleOf(dir);
            ins->color = color;
            return;
        }
        // Closed filled arrow.
        const V2 d = unit(dir);
        const V2 n = perp(d);
        const V2 b = p - d * size;
        DRW_Solid* s = record<DRW_Solid>(DRW::SOLID);
        s->basePoint = DRW_Coord(p.x, p.y, z_);
        s->secPoint = DRW_Coord(b.x + n.x * size / 6, b.y + n.y * size / 6, z_);
        s->thirdPoint = DRW_Coord(b.x - n.x * size / 6, b.y - n.y * size / 6, z_);
        s->fourPoint = s->thirdPoint;
        s->color = color;
    }

    // Text centred at p, turned by angle (radians), kept readable from below or the right.
    void text(const std::string& t, V2 p, double angle) {
        if (t.empty() || counted())
            return;
        double deg = angle * kRadToDeg;
        while (deg > 90.0 + 1e-9)
            deg -= 180.0;
        while (deg <= -90.0 + 1e-9)
            deg += 180.0;
        DRW_MText* m = record<DRW_MText>(DRW::MTEXT);
        m->basePoint = DRW_Coord(p.x, p.y, z_);
        m->height = st_.dimtxt * f_;
        m->text = t;
        m->textgen = DRW_MText::MiddleCenter;
        m->style = st_.dimtxsty.empty() ? std::string("Standard") : st_.dimtxsty;
        m->angle = deg;
        m->color = st_.dimclrt;
    }

    // Offset of the text centre from the dimension line, along the line's upward normal.
    double textLift() const { return st_.dimtad != 0 ? (st_.dimgap + st_.dimtxt * 0.5) * f_ : 0.0; }

    // The records counted without `out`.
    size_t count = 0;
    // Whether the text is made for the record: always with `out`; without it only in the first
    // form (the count needs to know only whether there is a text, countedText).
    bool textMade() const { return out_ || textCountedAsMade; }
    bool textCountedAsMade = false;
    // Lean, the records `out` held before, reused from the first: those past the ones drawn go.
    void dropUnused() {
        if (lean_ && out_)
            out_->resize(used_);
    }

private:
    // The next record, of kind T (its eType `kind`): lean, the one `out` holds at its place made
    // as new when it is of that kind, else a new one in its place; otherwise a new one appended.
    template <class T>
    T* record(DRW::ETYPE kind) {
        std::vector<std::unique_ptr<DRW_Entity>>& out = *out_;
        if (!lean_) {
            out.push_back(std::make_unique<T>());
            return static_cast<T*>(out.back().get());
        }
        const size_t at = used_++;
        if (at == out.size()) {
            out.push_back(std::make_unique<T>());
        } else if (out[at]->eType == kind) {
            *static_cast<T*>(out[at].get()) = T();
        } else {
            out[at] = std::make_unique<T>();
        }
        return static_cast<T*>(out[at].get());
    }

    // Without `out`: counts the record about to be made, true.
    bool counted() {
        if (out_)
            return false;
        ++count;
        return true;
    }

    // Upper-case ASCII of `name` equals `upper`.
    static bool sameUpper(std::string_view name, std::string_view upper) {
        if (name.size() != upper.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != upper[i])
                return false;
        }
        return true;
    }
    void setByBlock(DRW_Entity& e) const {
        if (lean_) {
            static const DRW_Name byBlock("BYBLOCK");
            e.lineType = byBlock;
        } else {
            e.lineType = "BYBLOCK";
        }
    }

    std::vector<std::unique_ptr<DRW_Entity>>* out_;
    const DRW_Dimstyle& st_;
    std::string arrow_;
    double z_;
    double f_;
    int type_;
    bool lean_;
    bool ticks_ = false;
    size_t used_ = 0;
};

// The measurement as the style writes it: rounded, decimals, separator, zero suppression.
std::string formatMeasure(double value, const DRW_Dimstyle& st, int decimals, bool angular) {
    if (!std::isfinite(value))
        value = 0.0;
    if (!angular && st.dimrnd > 0.0)
        value = std::round(value / st.dimrnd) * st.dimrnd;
    decimals = std::clamp(decimals, 0, 8);
    // Room for the longest fixed form of a finite double: a sign, 309 digits, the point and 8
    // decimals (a measurement beyond 1e55 did not fit in 64 places, and the text was left as
    // whatever the room held).
    char buf[336];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    if (s == "-0" || (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos))
        s.erase(0, 1);
    const int zin = angular ? st.dimazin : st.dimzin;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        if (zin & (angular ? 2 : 8)) {
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            if (!s.empty() && s.back() == '.')
                s.pop_back();
        }
        if ((zin & (angular ? 1 : 4)) && s.rfind("0.", 0) == 0)
            s.erase(0, 1);
        const size_t d2 = s.find('.');
        if (d2 != std::string::npos && st.dimdsep != '.' && st.dimdsep > 0 && st.dimdsep < 128)
            s[d2] = static_cast<char>(st.dimdsep);
    }
    return s;
}

// A text that stands for dimensionText's where only whether there is one counts: the measurement
// is never empty (its formatted number has a digit at least), so the text is empty only for the
// override of a single space.
std::string countedText(const DRW_Dimension& dim) { return dim.text == " " ? std::string() : std::string("<>"); }

// The text of a dimension: its override with "<>" standing for the measurement, then the
// style's prefix/suffix; a single space means no text.
std::string dimensionText(const DRW_Dimension& dim, const std::string& measure, const std::string& post) {
    std::string m = measure;
    if (!post.empty()) {
        const size_t p = post.find("<>");
        m = p == std::string::npos ? measure + post : post.substr(0, p) + measure + post.substr(p + 2);
    }
    if (dim.text.empty())
        return m;
    if (dim.text == " ")
        return {};
    std::string t = dim.text;
    const size_t p = t.find("<>");
    if (p != std::string::npos)
        t.replace(p, 2, m);
    return t;
}

void drawLinear(Painter& pt, const DRW_Dimension& dim, const DRW_Dimstyle& st, bool rotated) {
    const double f = pt.f();
    const V2 p1 = v2(dim.def1);
    const V2 p2 = v2(dim.def2);
    const V2 d = v2(dim.defPoint);
    const double a = dim.angle / kRadToDeg;
    const V2 u = rotated ? V2{std::cos(a), std::sin(a)} : unit(p2 - p1);
    const V2 q1 = d + u * dot(p1 - d, u);
    const V2 q2 = d + u * dot(p2 - d, u);

    // Extension lines from the measured points past the dimension line.
    const V2 pts[2] = {p1, p2};
    const V2 qs[2] = {q1, q2};
    const bool suppress[2] = {st.dimse1 != 0, st.dimse2 != 0};
    for (int i = 0; i < 2; ++i) {
        const V2 e = qs[i] - pts[i];
        if (suppress[i] || len(e) < 1e-9)
            continue;
        const V2 eu = unit(e);
        pt.line(pts[i] + eu * (st.dimexo * f), qs[i] + eu * (st.dimexe * f), st.dimclre);
    }

    // Dimension line, past the ticks by DIMDLE, or between the bases of filled arrows. Arrows
    // that do not fit between the extension lines (with the text gap) go outside, pointing in,
    // and filled ones get a stub of line behind them.
    const V2 dir = unit(q2 - q1, u);
    const double ext = pt.ticks() ? st.dimdle * f : 0.0;
    const double size = st.dimasz * f;
    const bool outside = st.dimtsz <= 0.0 && size > 0.0 && 2.0 * size + st.dimgap * f > len(q2 - q1);
    const double inset = outside ? 0.0 : pt.arrowInset();
    pt.line(q1 - dir * (ext - inset), q2 + dir * (ext - inset), st.dimclrd);
    if (outside) {
        pt.arrow(q1, q2 - q1);
        pt.arrow(q2, q1 - q2);
        if (pt.arrowInset() > 0.0) {
            pt.line(q1 - dir * size, q1 - dir * (2.0 * size), st.dimclrd);
            pt.line(q2 + dir * size, q2 + dir * (2.0 * size), st.dimclrd);
        }
    } else {
        pt.arrow(q1, q1 - q2);
        pt.arrow(q2, q2 - q1);
    }

    const double measure = std::fabs(dot(p2 - p1, u)) * st.dimlfac;
    const std::string t =
        pt.textMade() ? dimensionText(dim, formatMeasure(measure, st, st.dimdec, false), st.dimpost) : countedText(dim);
    V2 at;
    if (pt.type() & 128) {
        at = v2(dim.textPoint);
    } else {
        // Above the middle of the line, on the side that reads upward.
        double ang = angleOf(dir);
        V2 up = perp(dir);
        const double deg = ang * kRadToDeg;
        if (deg > 90.0 + 1e-9 || deg <= -90.0 + 1e-9)
            up = up * -1.0;
        at = (q1 + q2) * 0.5 + up * pt.textLift();
    }
    pt.text(t, at, angleOf(dir));
}

void drawRadial(Painter& pt, const DRW_Dimension& dim, const DRW_Dimstyle& st, bool diameter) {
    const V2 a = v2(dim.circlePoint);
    const V2 b = v2(dim.defPoint);  // centre (radius) or the opposite point (diameter)
    const V2 dir = unit(a - b);
    pt.line(b, a, st.dimclrd);
    pt.arrow(a, dir);
    if (diameter)
        pt.arrow(b, dir * -1.0);
    const double measure = len(a - b) * st.dimlfac;
    const std::string prefix = diameter ? "%%c" : "R";
    const std::string t = pt.textMade()
                              ? dimensionText(dim, prefix + formatMeasure(measure, st, st.dimdec, false), st.dimpost)
                              : countedText(dim);
    V2 at;
    if (pt.type() & 128) {
        at = v2(dim.textPoint);
    } else {
        const V2 mid = diameter ? (a + b) * 0.5 : (a + b) * 0.5;
        V2 up = perp(dir);
        const double deg = angleOf(dir) * kRadToDeg;
        if (deg > 90.0 + 1e-9 || deg <= -90.0 + 1e-9)
            up = up * -1.0;
        at = mid + up * pt.textLift();
    }
    pt.text(t, at, angleOf(dir));
}

// Angle between the legs from vertex c through l1 and l2, drawn as an arc through r.
void drawAngular(Painter& pt, const DRW_Dimension& dim, const DRW_Dimstyle& st, V2 c, V2 l1, V2 l2, V2 r) {
    const double f = pt.f();
    const double radius = len(r - c);
    if (radius < 1e-12)
        return;
    double a1 = angleOf(l1 - c);
    double a2 = angleOf(l2 - c);
    const double ar = angleOf(r - c);
    auto norm = [](double x) {
        const double tau = 2 * M_PI;
        x = std::fmod(x, tau);
        return x < 0 ? x + tau : x;
    };
    // Counter-clockwise from a1 to a2 must pass the arc point; otherwise take the other way.
    if (norm(ar - a1) > norm(a2 - a1))
        std::swap(a1, a2);
    const double sweep = norm(a2 - a1);
    // Between the bases of filled arrows, as for straight dimension lines.
    const double inset = 2.0 * pt.arrowInset() < sweep * radius ? pt.arrowInset() / radius : 0.0;
    const double from = norm(a1 + inset);
    const double to = from + (sweep - 2.0 * inset);
    pt.arc(c, radius, from, to > 2 * M_PI ? to - 2 * M_PI : to, st.dimclrd);
    const V2 e1 = V2{std::cos(a1), std::sin(a1)};
    const V2 e2 = V2{std::cos(a2), std::sin(a2)};
    // Extension lines along the legs out to the arc.
    const V2 legEnds[2] = {l1, l2};
    const V2 dirs[2] = {e1, e2};
    for (int i = 0; i < 2; ++i) {
        const double legLength = len(legEnds[i] - c);
        if (legLength < radius)
            pt.line(c + dirs[i] * (legLength + st.dimexo * f), c + dirs[i] * (radius + st.dimexe * f),
                    st.dimclre);
    }
    pt.arrow(c + e1 * radius, perp(e1) * -1.0);
    pt.arrow(c + e2 * radius, perp(e2));
    const double measure = sweep * kRadToDeg;
    const std::string t = pt.textMade()
                              ? dimensionText(dim, formatMeasure(measure, st, st.dimadec, true) + "%%d", st.dimapost)
                              : countedText(dim);
    const double mid = a1 + sweep * 0.5;
    const V2 md{std::cos(mid), std::sin(mid)};
    const V2 at = (pt.type() & 128) ? v2(dim.textPoint) : c + md * (radius + pt.textLift());
    pt.text(t, at, mid - M_PI / 2);
}

bool intersect(V2 p1, V2 p2, V2 p3, V2 p4, V2& out) {
    const V2 d1 = p2 - p1;
    const V2 d2 = p4 - p3;
    const double den = d1.x * d2.y - d1.y * d2.x;
    if (std::fabs(den) < 1e-12)
        return false;
    const double t = ((p3.x - p1.x) * d2.y - (p3.y - p1.y) * d2.x) / den;
    out = p1 + d1 * t;
    return true;
}

void drawOrdinate(Painter& pt, const DRW_Dimension& dim, const DRW_Dimstyle& st) {
    const V2 origin = v2(dim.defPoint);
    const V2 feature = v2(dim.def1);
    const V2 leader = v2(dim.def2);
    const bool xType = (pt.type() & 64) != 0;
    const double f = pt.f();
    const V2 along = unit(leader - feature);
    pt.line(feature + along * (st.dimexo * f), leader, st.dimclre);
    const double measure = std::fabs(xType ? feature.x - origin.x : feature.y - origin.y) * st.dimlfac;
    const std::string t =
        pt.textMade() ? dimensionText(dim, formatMeasure(measure, st, st.dimdec, false), st.dimpost) : countedText(dim);
    const V2 at = (pt.type() & 128) ? v2(dim.textPoint) : leader + along * (st.dimgap * f + st.dimtxt * f);
    pt.text(t, at, xType ? M_PI / 2 : 0.0);
}

}  // namespace

namespace {

void paint(Painter& pt, const DRW_Dimension& dim, const DRW_Dimstyle& style) {
    switch (pt.type() & 7) {
    case 0: drawLinear(pt, dim, style, true); break;
    case 1: drawLinear(pt, dim, style, false); break;
    case 2: {
        V2 c;
        if (intersect(v2(dim.def1), v2(dim.def2), v2(dim.circlePoint), v2(dim.defPoint), c))
            drawAngular(pt, dim, style, c, v2(dim.def2), v2(dim.defPoint), v2(dim.arcPoint));
        break;
    }
    case 3: drawRadial(pt, dim, style, true); break;
    case 4: drawRadial(pt, dim, style, false); break;
    case 5:
        drawAngular(pt, dim, style, v2(dim.circlePoint), v2(dim.def1), v2(dim.def2), v2(dim.defPoint));
        break;
    default: drawOrdinate(pt, dim, style); break;
    }
}

}  // namespace

std::vector<std::unique_ptr<DRW_Entity>> drawDimensionGeometry(const DRW_Dimension& dim, const DRW_Dimstyle& style,
                                                               const std::string& arrowBlock) {
    std::vector<std::unique_ptr<DRW_Entity>> out;
    Painter pt(style, arrowBlock, dim.defPoint.z, dim.type, false, &out);
    paint(pt, dim, style);
    for (auto& e : out)
        e->layer = "0";
    return out;
}

void drawDimensionGeometryInto(const DRW_Dimension& dim, int type, const DRW_Dimstyle& style,
                               const std::string& arrowBlock, std::vector<std::unique_ptr<DRW_Entity>>& out) {
    out.reserve(kMostDimensionRecords);
    Painter pt(style, arrowBlock, dim.defPoint.z, type, true, &out);
    paint(pt, dim, style);
    pt.dropUnused();
    // Every record starts on layer 0, the layer the geometry keeps.
}

size_t countDimensionGeometry(const DRW_Dimension& dim, int type, const DRW_Dimstyle& style,
                              const std::string& arrowBlock) {
    Painter pt(style, arrowBlock, dim.defPoint.z, type, true, nullptr);
    paint(pt, dim, style);
    return pt.count;
}

size_t countDimensionGeometryFirstForm(const DRW_Dimension& dim, int type, const DRW_Dimstyle& style,
                                       const std::string& arrowBlock) {
    Painter pt(style, arrowBlock, dim.defPoint.z, type, true, nullptr);
    pt.textCountedAsMade = true;
    paint(pt, dim, style);
    return pt.count;
}

void applyDimstyleOverrides(const std::vector<DRW_Variant>& ext, DRW_Dimstyle& s) {
    // ACAD { DSTYLE { 1070 code, value ... } }: pairs of a group code and its new value.
    bool inAcad = false;
    bool inList = false;
    for (size_t i = 0; i < ext.size(); ++i) {
        const DRW_Variant& v = ext[i];
        if (v.code == 1001) {
            inAcad = v.type == DRW_Variant::STRING && v.sdata == "ACAD";
            inList = false;
            continue;
        }
        if (!inAcad)
            continue;
        if (v.code == 1000 && v.type == DRW_Variant::STRING && v.sdata == "DSTYLE") {
            inList = true;
            continue;
        }
        if (!inList || v.code != 1070 || v.type != DRW_Variant::INTEGER || i + 1 >= ext.size())
            continue;
        const DRW_Variant& val = ext[++i];
        const double d = val.type == DRW_Variant::DOUBLE ? val.ddata : static_cast<double>(val.idata);
        const int n = val.type == DRW_Variant::INTEGER ? val.idata : static_cast<int>(val.ddata);
        switch (v.idata) {
        case 40: s.dimscale = d; break;
        case 41: s.dimasz = d; break;
        case 42: s.dimexo = d; break;
        case 44: s.dimexe = d; break;
        case 46: s.dimdle = d; break;
        case 140: s.dimtxt = d; break;
        case 142: s.dimtsz = d; break;
        case 144: s.dimlfac = d; break;
        case 147: s.dimgap = d; break;
        case 75: s.dimse1 = n; break;
        case 76: s.dimse2 = n; break;
        case 77: s.dimtad = n; break;
        case 78: s.dimzin = n; break;
        case 176: s.dimclrd = n; break;
        case 177: s.dimclre = n; break;
        case 178: s.dimclrt = n; break;
        case 179: s.dimadec = n; break;
        case 271: s.dimdec = n; break;
        case 278: s.dimdsep = n; break;
        default: break;
        }
    }
}

}  // namespace dxfrw
