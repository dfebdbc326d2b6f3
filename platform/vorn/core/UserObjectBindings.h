// Named values that the program hangs on engine objects (for example shader parameters bound
// to a renderable by key).
#pragma once

#include <map>
#include <string>

#include "vorn/core/Any.h"

namespace VORN {

class UserObjectBindings {
public:
    void setUserAny(const std::string& key, const Any& value) { mValues[key] = value; }
    // The value under key; an empty value when there is none.
    const Any& getUserAny(const std::string& key) const
    {
        static const Any empty;
        auto it = mValues.find(key);
        return it == mValues.end() ? empty : it->second;
    }
    void eraseUserAny(const std::string& key) { mValues.erase(key); }
    size_t size() const { return mValues.size(); }
    void clear() { mValues.clear(); }

private:
    std::map<std::string, Any> mValues;
};

}  // namespace VORN
