// A small JSON reader for the dumps the ezdxf helper script prints: objects, arrays, strings,
// numbers, true, false and null. Enough for comparing records, not a general library.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace minijson {

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<Value> array;
    std::map<std::string, Value> object;

    bool has(const std::string& key) const { return object.count(key) != 0; }
    const Value& operator[](const std::string& key) const;
};

// Throws std::runtime_error on malformed input.
Value parse(std::string_view text);

Value number(double d);
Value string(std::string s);
Value boolean(bool b);
Value array(std::vector<Value> items);

// Compares what we read (ours) with what ezdxf read (theirs): every key of theirs must be in ours
// with an equal value; numbers within tol (relative to their size above 1). Differences are
// appended to *diffs with their path.
void compare(const Value& ours, const Value& theirs, const std::string& path, double tol, std::vector<std::string>* diffs);

}  // namespace minijson
