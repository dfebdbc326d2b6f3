/*
 * Links GFC objects into a tree, sets their levels and writes them as UTF-16 text. setLevel and
 * dump walk from an object through its children and openings with a GfcVisited, made on the spot
 * when the caller passes none. Each object keeps the number of the walk that last entered it;
 * GfcVisited::Entry compares this mark so that an object is entered once per walk, and it also
 * limits the depth, so shared or circular links do not run on.
 */
#include "gfc/BaseObject.h"

#include "gfc/GfcClasses.h"

#include <algorithm>
#include <atomic>
#include <charconv>

namespace zel::GFCIO {

namespace {

// Widens byte by byte. The cast through unsigned char keeps a byte such as 0xE9 at U+00E9 where
// char is signed; without it the sign would spread to 0xFFE9.
void appendAscii(std::u16string& out, std::string_view text)
{
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

template <class T>
void appendNumber(std::u16string& out, T value)
{
    char buf[64];
    // to_chars ignores the locale and writes no terminator, so the length comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    appendAscii(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void appendValue(std::u16string& out, const gfc::engine::CPropValue& value, bool expandList)
{
    using namespace gfc::engine;
    if (auto v = value.as<CIntegerValue>())
        appendNumber(out, v->getValue());
    else if (auto d = value.as<CDoubleValue>())
        appendNumber(out, d->getValue());
    else if (auto b = value.as<CBooleanValue>())
        out += b->getValue() ? u"1" : u"0";
    else if (auto s = value.as<CStringValue>())
        out += s->getValue();
    else if (auto e = value.as<CEnumValue>())
        appendAscii(out, e->getValue());
    else if (auto r = value.as<CEntityRefValue>()) {
        out += u'#';
        appendNumber(out, r->getValue());
    } else if (auto l = value.as<CCompositePropValue>()) {
        out += u'[';
        if (expandList)
            for (int i = 0; i < l->getCount(); ++i) {
                if (i > 0)
                    out += u' ';
                // Lists inside a list are not expanded: 1, 2 and an inner list print as [1 2 []].
                appendValue(out, l->getItem(i), false);
            }
        out += u']';
    }
}

}  // namespace

const char16_t* gfcKindName(int kind)
{
    static const char16_t* const names[] = {
        u"GFCIO::BaseObject", u"GFCIO::PlateRbSetting", u"GFCIO::Element", u"GFCIO::Elevation",
        u"GFCIO::GridDot",    u"GFCIO::Plate",          u"GFCIO::SlabJoint", u"GFCIO::SlabHole",
        u"GFCIO::CableBox",   u"GFCIO::WaterStop",      u"GFCIO::Beam",      u"GFCIO::Column",
        u"GFCIO::Wall",       u"GFCIO::Stair",          u"GFCIO::Floor",     u"GFCIO::Building"};
    // The kind is the index into the table, so the names must stay in the order of the kind
    // numbers. A number outside it gives an empty string.
    return kind >= 0 && kind <= kBuilding ? names[kind] : u"";
}

BaseObject::BaseObject(std::shared_ptr<gfc::engine::CEntity> e, int k) : kind(k), entity(std::move(e)) {}

BaseObject::~BaseObject() = default;

void BaseObject::addChild(BaseObject* object)
{
    if (!object || std::find(children.begin(), children.end(), object) != children.end())
        return;
    children.push_back(object);
    // Changes the added object alone; objects below it keep their levels until setLevel walks
    // them.
    object->level = level + 1;
}

void BaseObject::addOpening(BaseObject* object)
{
    if (!object || std::find(openings.begin(), openings.end(), object) != openings.end())
        return;
    openings.push_back(object);
    object->level = level + 1;
}

GfcVisited::GfcVisited() = default;

namespace {
unsigned nextWalkNumber()
{
    static std::atomic<unsigned> walks{0};
    unsigned id;
    // 0 means "no walk" in id_ and walkMark_, so it is passed over when the counter wraps.
    do
        id = ++walks;
    while (id == 0);
    return id;
}
}  // namespace

void GfcVisited::beginPart()
{
    metEarlier_ = false;
    // A walk that has entered nothing stays at 0 and gets its number at the first entry. first_ is
    // left alone, so objects marked in earlier parts still count as met.
    if (id_ != 0)
        id_ = nextWalkNumber();
}

GfcVisited::Entry::Entry(GfcVisited& walk, const BaseObject& object) : walk_(walk), entered_(false)
{
    // The walk takes its number when it enters its first object: a walk that callers make only
    // in case (as every setLevel and dump does) costs nothing.
    if (walk.id_ == 0)
        walk.first_ = walk.id_ = nextWalkNumber();
    if (walk.depth_ >= kMaxDepth) {
        // The object is left unmarked, so the same walk can still enter it later by a shorter
        // path.
        walk.limited_ = true;
        return;
    }
    // Marked by one of the walk's parts (numbers first_ .. id_, counted round the wrap).
    const unsigned mark = object.walkMark_;
    // Unsigned subtraction puts older marks out of range. With first_ 5 and id_ 7, mark 6 gives 1
    // <= 2 and was met; mark 4 wraps to a huge number and is new to this walk.
    if (mark != 0 && mark - walk.first_ <= walk.id_ - walk.first_) {
        if (mark != walk.id_)
            walk.metEarlier_ = true;
        return;
    }
    object.walkMark_ = walk.id_;
    ++walk.depth_;
    entered_ = true;
}

void BaseObject::setLevelOwn(int newLevel, GfcVisited& visited)
{
    level = newLevel;
    setLevelTyped(children, newLevel + 1, visited);
    setLevelTyped(openings, newLevel + 1, visited);
}

// The first path to reach an object decides its level; meeting it again in the same walk changes
// nothing.
void BaseObject::setLevel(int newLevel, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    if (const GfcVisited::Entry entry{v, *this})
        setLevelOwn(newLevel, v);
}

void dumpEntityLine(std::u16string& out, const gfc::engine::CEntity& e)
{
    out += u'#';
    appendNumber(out, e.getEntityNumber());
    out += u' ';
    appendAscii(out, e.typeName());
    out += u"  ";
    for (int i = 0; i < e.getPropCount(); ++i) {
        const gfc::engine::CProperty prop = e.getProps(i);
        out += prop.name();
        out += u':';
        appendValue(out, prop.value(), true);
        out += u"  ";
    }
}

void BaseObject::dumpHead(std::u16string& out, int indent, int flags) const
{
    out += u'\n';
    if (flags & 1) {
        // A negative indent counts as 0; the cast to an unsigned size would otherwise ask for a
        // huge run of spaces.
        out.append(static_cast<std::size_t>(std::max(indent, 0)) * 4, u' ');
        out += u'{';
        out += gfcKindName(kind);
        out += u' ';
    }
    if (entity)
        dumpEntityLine(out, *entity);
}

void BaseObject::dumpOwnLists(std::u16string& out, int indent, GfcVisited& visited)
{
    dumpTyped(out, openings, indent, visited);
    dumpTyped(out, children, indent, visited);
}

void BaseObject::dumpClose(std::u16string& out, int flags)
{
    if (flags & 2)
        out += u'}';
}

// Head and closing brace are written even when the entry is refused, so an object met again shows
// its own line without its lists. Flag 1 opens the brace and flag 2 closes it, so 3 gives a
// matched pair.
void BaseObject::dump(std::u16string& out, int indent, int flags, GfcVisited* visited)
{
    GfcVisited own;
    GfcVisited& v = visited ? *visited : own;
    dumpHead(out, indent, flags);
    if (const GfcVisited::Entry entry{v, *this})
        dumpOwnLists(out, indent, v);
    dumpClose(out, flags);
}

}  // namespace zel::GFCIO
