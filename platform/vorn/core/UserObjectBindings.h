// Named values that the program hangs on engine objects (for example shader parameters bound
// to a renderable by key).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/core/Any.h"

namespace VORN {

class UserObjectBindings {
public:
    // A renderable holds a handful of values: they sit in one small array searched in order,
    // which costs one allocation for all of them instead of a tree node each.
    void setUserAny(std::string_view key, const Any& value)
    {
        for (auto& [k, v] : mValues)
            if (k == key) {
                v = value;
                return;
            }
        if (mValues.empty())
            mValues.reserve(4);
        mValues.emplace_back(std::string(key), value);
    }
    // The value under key; an empty value when there is none.
    const Any& getUserAny(std::string_view key) const
    {
        static const Any empty;
        for (const auto& [k, v] : mValues)
            if (k == key)
                return v;
        return empty;
    }
    void eraseUserAny(std::string_view key)
    {
        for (auto it = mValues.begin(); it != mValues.end(); ++it)
            if (it->first == key) {
                mValues.erase(it);
                return;
            }
    }
    size_t size() const { return mValues.size(); }
    void clear() { mValues.clear(); }

private:
    std::vector<std::pair<std::string, Any>> mValues;
};

}  // namespace VORN
