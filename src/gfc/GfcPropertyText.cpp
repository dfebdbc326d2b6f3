/*
 * Takes apart the texts held in property values: small scanners for lists, integers and labelled
 * coordinates, and two JSON readers that fill a Beam or a Column. The JSON readers share one
 * route: parseJson builds the tree, member steps into it without failing on a wrong type, and
 * asText accepts just the values that convert to text. Malformed JSON leaves the beam or column as
 * it was, and the scanners answer with zero or an empty list.
 */
#include "gfc/GfcPropertyText.h"

#include "foundation/Utf8Text.h"
#include "gfc/ElementKinds.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

namespace zel::GFCIO {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Parses the text as JSON; false (root untouched) when it does not parse.
bool parseJson(const std::u16string& text, Json::Value& root)
{
    const std::string utf8 = toUtf8(text);
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors);
    } catch (const std::exception&) {  // jsoncpp throws past its nesting limit
        root = Json::Value();
        return false;
    }
}

// A member of an object value; null for anything that is not an object.
const Json::Value& member(const Json::Value& v, const char* key)
{
    // The shared null outlives the call, so callers may keep the reference and look further into
    // it. The isObject test matters because jsoncpp fails on a key lookup in an array or a text.
    static const Json::Value null;
    return v.isObject() ? v[key] : null;
}

bool asText(const Json::Value& v, std::string& out)
{
    // Null converts to an empty text in jsoncpp, so it is refused separately; arrays and objects
    // do not convert. The number 8 gives "8".
    if (v.isNull() || !v.isConvertibleTo(Json::stringValue))
        return false;
    out = v.asString();
    return true;
}

}  // namespace

std::vector<std::u16string> splitSlabIds(std::u16string_view text)
{
    std::vector<std::u16string> out;
    std::size_t start = 0;
    // The <= lets the piece after a trailing comma be met: "12," reaches start 3 with size 3,
    // yields an empty piece, and start 4 then ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(u',', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view piece = text.substr(start, end - start);
        while (!piece.empty() && isBlank(piece.front()))
            piece.remove_prefix(1);
        while (!piece.empty() && isBlank(piece.back()))
            piece.remove_suffix(1);
        if (!piece.empty())
            out.emplace_back(piece);
        start = end + 1;
    }
    return out;
}

int leadingInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string digits;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        digits += static_cast<char>(text[i++]);
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits.size() < 32)
        digits += static_cast<char>(text[i++]);
    // from_chars takes a minus but no plus. "+150" becomes 150, "8@200" stops at '@' and gives 8,
    // a lone sign gives 0.
    if (!digits.empty() && digits[0] == '+')
        digits.erase(0, 1);
    int value = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return res.ec == std::errc() ? value : 0;
}

double numberAfter(std::string_view text, char axis)
{
    // Clearing or setting bit 0x20 switches the case of an ASCII letter, so axis has to be a
    // letter; 'X' gives "X=" and "x=".
    const char upperKey[3] = {static_cast<char>(axis & ~0x20), '=', 0};
    const char lowerKey[3] = {static_cast<char>(axis | 0x20), '=', 0};
    std::size_t at = text.find(upperKey);
    if (at == std::string_view::npos)
        at = text.find(lowerKey);
    if (at == std::string_view::npos)
        return 0;
    std::size_t i = at + 2;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return res.ec == std::errc() ? value : 0;
}

void applyBeamSpans(const std::u16string& json, Beam& beam)
{
    Json::Value root;
    if (!parseJson(json, root))
        return;
    const Json::Value& spans = member(root, "BeamSpans");
    if (spans.isNull() || !spans.isArray() || spans.empty())
        return;
    const Json::Value& span = spans[0];
    if (span.isNull())
        return;
    // A missing or empty text keeps what the beam has: {"BottomBar": "4D25", "HoopBar": ""}
    // replaces bottomBar and leaves hoopBar.
    const auto over = [&](const char* key, std::u16string& field) {
        std::string text;
        if (asText(member(span, key), text) && !text.empty())
            field = fromUtf8(text);
    };
    over("BottomBar", beam.bottomBar);
    over("HoopBar", beam.hoopBar);
    over("SideLabelBar", beam.sideBar);
    over("LeftSupportBar", beam.topBar);
    // The right support counts only while topBar is still empty, so a left text, or one the beam
    // already had, wins.
    if (beam.topBar.empty())
        over("RightSupportBar", beam.topBar);
}

void readColumnBars(const std::u16string& json, Column& column)
{
    Json::Value root;
    if (!parseJson(json, root))
        return;
    const Json::Value& points = member(root, "PointBars");
    if (points.isArray()) {
        for (const Json::Value& p : points) {
            const Json::Value& virtualFlag = member(p, "IsVirture");
            // A point is kept when the flag is absent, null or converts to false, such as 0. A
            // text like "false" does not convert and drops the point; testing that first keeps
            // asBool from throwing.
            if (!virtualFlag.isNull() && !(virtualFlag.isConvertibleTo(Json::booleanValue) && !virtualFlag.asBool()))
                continue;
            PointBar bar;
            if (const Json::Value& id = member(p, "ID"); id.isConvertibleTo(Json::intValue) && !id.isNull())
                bar.id = id.asInt();
            asText(member(p, "BarInfo"), bar.barInfo);
            std::string geo;
            if (asText(member(p, "GeoPoint"), geo)) {
                bar.x = numberAfter(geo, 'X');
                bar.y = numberAfter(geo, 'Y');
            }
            column.pointBars.push_back(std::move(bar));
        }
    }
    const Json::Value& lines = member(root, "LineBars");
    if (lines.isArray()) {
        for (const Json::Value& l : lines) {
            LineBar bar;
            asText(member(l, "BarInfo"), bar.barInfo);
            const Json::Value& assist = member(l, "AssitLineList");
            if (assist.isArray()) {
                std::vector<int> ids;
                for (const Json::Value& a : assist) {
                    const Json::Value& rel = member(a, "RelativeIDs");
                    if (!rel.isArray())
                        continue;
                    for (const Json::Value& v : rel)
                        if (v.isConvertibleTo(Json::intValue) && !v.isNull())
                            ids.push_back(v.asInt());
                }
                // unique drops only equal neighbours, hence the sort: the lists [3, 1] and [1, 2]
                // give 1, 2, 3.
                std::sort(ids.begin(), ids.end());
                ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
                bar.relativeIds.insert(bar.relativeIds.end(), ids.begin(), ids.end());
            }
            column.lineBars.push_back(std::move(bar));
        }
    }
}

}  // namespace zel::GFCIO
