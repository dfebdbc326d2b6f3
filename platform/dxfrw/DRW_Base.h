// Basic values shared by every DXF record: versions, entity and table kinds, points, line weights
// and the tagged values of header variables and extended data.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

typedef std::int8_t dint8;
typedef std::int16_t dint16;
typedef std::int32_t dint32;
typedef std::int64_t dint64;
typedef std::uint8_t duint8;
typedef std::uint16_t duint16;
typedef std::uint32_t duint32;
typedef std::uint64_t duint64;

namespace DRW {

// File versions, oldest first. AC1021 (2007) is the first whose texts are UTF-8.
enum Version {
    UNKNOWNV = 0,
    AC1006,  // R10
    AC1009,  // R11 and R12
    AC1012,  // R13
    AC1014,  // R14
    AC1015,  // 2000
    AC1018,  // 2004
    AC1021,  // 2007
    AC1024,  // 2010
    AC1027,  // 2013
    AC1032   // 2018
};

// Entity kinds. The order is part of the interface: callers compare kinds by value.
enum ETYPE : std::uint8_t {
    E3DFACE,
    ARC,
    ATTRIB,
    BLOCK,
    CIRCLE,
    DIMENSION,
    DIMALIGNED,
    DIMLINEAR,
    DIMRADIAL,
    DIMDIAMETRIC,
    DIMANGULAR,
    DIMANGULAR3P,
    DIMORDINATE,
    ELLIPSE,
    HATCH,
    IMAGE,
    INSERT,
    LEADER,
    LINE,
    LWPOLYLINE,
    MLINE,
    MLINESTYLE,
    MTEXT,
    POINT,
    POLYLINE,
    RAY,
    SOLID,
    SPLINE,
    TEXT,
    TRACE,
    UNDERLAY,
    VERTEX,
    VIEWPORT,
    XLINE,
    UNKNOWN
};

// Table kinds.
enum TTYPE {
    UNKNOWNT,
    LTYPE,
    LAYER,
    STYLE,
    DIMSTYLE,
    VPORT,
    BLOCK_RECORD,
    APPID,
    IMAGEDEF
};

enum Space : std::uint8_t { ModelSpace = 0, PaperSpace = 1 };

// Colour numbers with a meaning of their own.
enum ColorCodes { ColorByBlock = 0, ColorByLayer = 256 };

enum DebugLevel { DebugNone, DebugDebug };

}  // namespace DRW

// A point or vector in drawing units.
class DRW_Coord {
public:
    DRW_Coord() = default;
    constexpr DRW_Coord(double ix, double iy, double iz = 0.0) : x(ix), y(iy), z(iz) {}

    // Scales to length 1; a zero vector stays zero.
    void unitize();

    bool operator==(const DRW_Coord& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const DRW_Coord& o) const { return !(*this == o); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One tagged value: a header variable or one item of an entity's extended data.
class DRW_Variant {
public:
    enum TYPE { STRING, INTEGER, DOUBLE, COORD, INVALID };

    DRW_Variant() = default;
    DRW_Variant(int c, const std::string& s) : type(STRING), code(c), sdata(s) {}
    DRW_Variant(int c, dint32 i) : type(INTEGER), code(c), idata(i) {}
    DRW_Variant(int c, double d) : type(DOUBLE), code(c), ddata(d) {}
    DRW_Variant(int c, const DRW_Coord& v) : type(COORD), code(c), vdata(v) {}

    void addString(int c, const std::string& s) { type = STRING; code = c; sdata = s; }
    void addInt(int c, dint32 i) { type = INTEGER; code = c; idata = i; }
    void addDouble(int c, double d) { type = DOUBLE; code = c; ddata = d; }
    void addCoord(int c, const DRW_Coord& v) { type = COORD; code = c; vdata = v; }

    TYPE type = INVALID;
    // Group code of the value; for points the code of x (y and z follow at +10 and +20).
    int code = 0;
    std::string sdata;
    dint32 idata = 0;
    double ddata = 0.0;
    DRW_Coord vdata;
};

// Line weights: the enumeration of the records and the hundredths of millimetres of the files.
namespace DRW_LW_Conv {

enum lineWidth : std::uint8_t {
    width00 = 0,   // 0.00 mm
    width01,       // 0.05
    width02,       // 0.09
    width03,       // 0.13
    width04,       // 0.15
    width05,       // 0.18
    width06,       // 0.20
    width07,       // 0.25
    width08,       // 0.30
    width09,       // 0.35
    width10,       // 0.40
    width11,       // 0.50
    width12,       // 0.53
    width13,       // 0.60
    width14,       // 0.70
    width15,       // 0.80
    width16,       // 0.90
    width17,       // 1.00
    width18,       // 1.06
    width19,       // 1.20
    width20,       // 1.40
    width21,       // 1.58
    width22,       // 2.00
    width23,       // 2.11
    widthByLayer = 29,
    widthByBlock = 30,
    widthDefault = 31
};

// Enumeration to group-370 value: 0..23 to hundredths of millimetres, BYLAYER -1, BYBLOCK -2,
// anything else -3 (default).
int lineWidth2dxfInt(lineWidth lw);
// Group-370 value to enumeration: the nearest width not above it; -1 BYLAYER, -2 BYBLOCK,
// anything else default.
lineWidth dxfInt2lineWidth(int i);

}  // namespace DRW_LW_Conv

// The extended data of a record: a list of tagged values, most records having none. The list
// lives behind a pointer made when the first item arrives, so that a record without extended data
// carries 8 bytes for it. Reads like a vector; a mutable reference to the list makes it.
class DRW_ExtData {
public:
    using List = std::vector<DRW_Variant>;

    DRW_ExtData() = default;
    DRW_ExtData(std::initializer_list<DRW_Variant> items) { *this = items; }
    DRW_ExtData(const DRW_ExtData& o) : list_(o.list_ && !o.list_->empty() ? std::make_unique<List>(*o.list_) : nullptr) {}
    DRW_ExtData(DRW_ExtData&&) noexcept = default;
    DRW_ExtData& operator=(const DRW_ExtData& o) {
        if (this != &o)
            list_ = o.list_ && !o.list_->empty() ? std::make_unique<List>(*o.list_) : nullptr;
        return *this;
    }
    DRW_ExtData& operator=(DRW_ExtData&&) noexcept = default;
    DRW_ExtData& operator=(std::initializer_list<DRW_Variant> items) {
        list_ = std::make_unique<List>(items);
        return *this;
    }
    DRW_ExtData& operator=(List items) {
        list_ = std::make_unique<List>(std::move(items));
        return *this;
    }

    // The items; an empty list when there are none (nothing is made).
    const List& items() const { return list_ ? *list_ : emptyList(); }
    // The list to change, made when there is none.
    List& items() {
        if (!list_)
            list_ = std::make_unique<List>();
        return *list_;
    }
    operator const List&() const { return items(); }
    operator List&() { return items(); }

    bool empty() const { return !list_ || list_->empty(); }
    size_t size() const { return list_ ? list_->size() : 0; }
    const DRW_Variant& operator[](size_t i) const { return (*list_)[i]; }
    DRW_Variant& operator[](size_t i) { return (*list_)[i]; }
    List::const_iterator begin() const { return items().begin(); }
    List::const_iterator end() const { return items().end(); }
    // Walking a record without extended data makes no list.
    List::iterator begin() { return list_ ? list_->begin() : noItems().begin(); }
    List::iterator end() { return list_ ? list_->end() : noItems().end(); }
    const DRW_Variant& back() const { return list_->back(); }
    DRW_Variant& back() { return list_->back(); }
    void push_back(const DRW_Variant& v) { items().push_back(v); }
    template <class... A>
    DRW_Variant& emplace_back(A&&... a) { return items().emplace_back(std::forward<A>(a)...); }
    void clear() { list_.reset(); }

private:
    static const List& emptyList() {
        static const List none;
        return none;
    }
    // Always empty: its begin and end are the same, nothing is written through them.
    static List& noItems() {
        static List none;
        return none;
    }

    std::unique_ptr<List> list_;
};
