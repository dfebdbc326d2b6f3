/*
 * Turns JSON text into a tree of Value objects and lists where two such trees differ. Parsing is
 * recursive descent: one cursor moves forward through the text, objects and arrays call back into
 * the value reader for their members, and the first error throws and abandons the whole parse.
 * Comparing walks both trees together, guided by the second one, and carries a path such as .a[2]
 * down the recursion so that each reported difference names its place.
 */
#include "MiniJson.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace minijson {

namespace {

// Holds only a view, so the text must outlive the parser. Each reading method starts at p_ and
// leaves it just past what it took, which is what lets them be chained.
class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}

    // The first character after white space decides the kind. Whatever matches nothing else goes
    // to num(), so a stray word is reported as a bad number.
    Value value() {
        ws();
        if (p_ >= t_.size()) fail("value expected");
        char c = t_[p_];
        if (c == '{') return object();
        if (c == '[') return arr();
        if (c == '"') {
            Value v;
            v.kind = Value::Kind::String;
            v.string = str();
            return v;
        }
        // substr shortens itself at the end of the text, so a cut-off word simply fails to match.
        // The character after the word is not looked at here: in "truex" the x is left for the
        // caller to reject.
        if (t_.substr(p_, 4) == "true") { p_ += 4; return boolean(true); }
        if (t_.substr(p_, 5) == "false") { p_ += 5; return boolean(false); }
        if (t_.substr(p_, 4) == "null") { p_ += 4; return Value(); }
        return num();
    }

    void end() {
        ws();
        if (p_ != t_.size()) fail("trailing data");
    }

private:
    [[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(p_)); }
    void ws() { while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) ++p_; }
    void expect(char c) {
        ws();
        if (p_ >= t_.size() || t_[p_] != c) fail("unexpected character");
        ++p_;
    }
    Value object() {
        Value v;
        v.kind = Value::Kind::Object;
        expect('{');
        ws();
        if (p_ < t_.size() && t_[p_] == '}') { ++p_; return v; }
        for (;;) {
            ws();
            std::string key = str();
            expect(':');
            // A key met twice keeps its last value.
            v.object[key] = value();
            ws();
            // After a comma the loop demands another key, so {"a":1,} fails at the closing brace.
            if (p_ < t_.size() && t_[p_] == ',') { ++p_; continue; }
            expect('}');
            return v;
        }
    }
    Value arr() {
        Value v;
        v.kind = Value::Kind::Array;
        expect('[');
        ws();
        if (p_ < t_.size() && t_[p_] == ']') { ++p_; return v; }
        for (;;) {
            v.array.push_back(value());
            ws();
            if (p_ < t_.size() && t_[p_] == ',') { ++p_; continue; }
            expect(']');
            return v;
        }
    }
    // Appends a code point as one to four bytes: six bits in each continuation byte, the rest in
    // the lead byte. For example 0x6881 becomes E6 A2 81.
    static void utf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    }
    unsigned long hex4() {
        if (p_ + 4 > t_.size()) fail("bad escape");
        unsigned long v = 0;
        auto [e, ec] = std::from_chars(t_.data() + p_, t_.data() + p_ + 4, v, 16);
        // from_chars stops quietly at the first character that is no hex digit, so the end is
        // checked too: "00g1" would otherwise pass as 0.
        if (ec != std::errc() || e != t_.data() + p_ + 4) fail("bad escape");
        p_ += 4;
        return v;
    }
    std::string str() {
        expect('"');
        std::string out;
        // An escape takes its second character inside the loop, so \" never ends the string.
        while (p_ < t_.size() && t_[p_] != '"') {
            char c = t_[p_++];
            if (c != '\\') { out += c; continue; }
            if (p_ >= t_.size()) fail("bad escape");
            char e = t_[p_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned long cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && t_.substr(p_, 2) == "\\u") {
                    p_ += 2;
                    unsigned long lo = hex4();
                    // Two escapes join into one code point above 0xFFFF: D83D and DE00 give
                    // 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                utf8(out, cp);
                break;
            }
            default: out += e; break;
            }
        }
        expect('"');
        return out;
    }
    Value num() {
        // Takes the longest run of number characters, then requires from_chars to use all of it:
        // "1-2" is gathered whole but fails, as does 1e999, which is out of range.
        size_t s = p_;
        while (p_ < t_.size() && std::string_view("+-0123456789.eE").find(t_[p_]) != std::string_view::npos) ++p_;
        double d = 0;
        auto [e, ec] = std::from_chars(t_.data() + s, t_.data() + p_, d);
        if (ec != std::errc() || e != t_.data() + p_) fail("bad number");
        return number(d);
    }

    std::string_view t_;
    size_t p_ = 0;
};

}  // namespace

const Value& Value::operator[](const std::string& key) const {
    // One shared null answers every missing key, so lookups can be chained without inserting
    // anything, even on a value that is no object.
    static const Value null;
    auto it = object.find(key);
    return it == object.end() ? null : it->second;
}

Value parse(std::string_view text) {
    Parser p(text);
    Value v = p.value();
    // Without this, text after a complete value would be ignored.
    p.end();
    return v;
}

Value number(double d) { Value v; v.kind = Value::Kind::Number; v.number = d; return v; }
Value string(std::string s) { Value v; v.kind = Value::Kind::String; v.string = std::move(s); return v; }
Value boolean(bool b) { Value v; v.kind = Value::Kind::Bool; v.boolean = b; return v; }
Value array(std::vector<Value> items) { Value v; v.kind = Value::Kind::Array; v.array = std::move(items); return v; }

void compare(const Value& ours, const Value& theirs, const std::string& path, double tol, std::vector<std::string>* diffs) {
    using K = Value::Kind;
    if (theirs.kind == K::Null) return;  // ezdxf has no value there: nothing to hold us to
    auto describe = [](const Value& v) -> std::string {
        switch (v.kind) {
        case K::Null: return "null";
        case K::Bool: return v.boolean ? "true" : "false";
        case K::Number: return std::to_string(v.number);
        case K::String: return "\"" + v.string + "\"";
        case K::Array: return "array of " + std::to_string(v.array.size());
        case K::Object: return "object";
        }
        return "?";
    };
    // ezdxf gives flags as numbers and some switches as booleans; compare them as numbers.
    auto asNumber = [](const Value& v, double* d) {
        if (v.kind == K::Number) { *d = v.number; return true; }
        if (v.kind == K::Bool) { *d = v.boolean ? 1.0 : 0.0; return true; }
        return false;
    };
    double a = 0, b = 0;
    if (asNumber(ours, &a) && asNumber(theirs, &b)) {
        // With tol 1e-6, a value of 2000 may differ by 0.002, while one of 0.5 may differ by 1e-6,
        // not less.
        if (std::fabs(a - b) > tol * std::max(1.0, std::fabs(b)))
            diffs->push_back(path + ": ours " + describe(ours) + ", ezdxf " + describe(theirs));
        return;
    }
    if (ours.kind != theirs.kind) {
        diffs->push_back(path + ": ours " + describe(ours) + ", ezdxf " + describe(theirs));
        return;
    }
    switch (theirs.kind) {
    case K::String:
        if (ours.string != theirs.string) diffs->push_back(path + ": ours " + describe(ours) + ", ezdxf " + describe(theirs));
        break;
    case K::Array:
        // A length mismatch gives one difference and skips the elements, which also keeps the
        // index below within both arrays.
        if (ours.array.size() != theirs.array.size()) {
            diffs->push_back(path + ": ours " + describe(ours) + ", ezdxf " + describe(theirs));
            break;
        }
        for (size_t i = 0; i < theirs.array.size(); ++i)
            compare(ours.array[i], theirs.array[i], path + "[" + std::to_string(i) + "]", tol, diffs);
        break;
    case K::Object:
        for (const auto& [key, value] : theirs.object) {
            // Asked before the recursion, so a key absent from ours is reported even when theirs
            // holds null.
            if (!ours.has(key)) {
                diffs->push_back(path + "." + key + ": missing in ours (ezdxf " + describe(value) + ")");
                continue;
            }
            compare(ours[key], value, path + "." + key, tol, diffs);
        }
        break;
    // Null has returned at the top, and booleans and numbers were settled as numbers.
    default: break;
    }
}

}  // namespace minijson
