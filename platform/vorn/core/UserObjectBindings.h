// Named values that the program hangs on engine objects (for example shader parameters bound
// to a renderable by key).
#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/core/Any.h"

namespace VORN {

class UserObjectBindings {
public:
    // A renderable holds a handful of values: the first few sit in the object itself, searched
    // in order, so that binding them allocates nothing; more go to a list after them.
    void setUserAny(std::string_view key, const Any& value)
    {
        for (size_t i = 0; i < size(); ++i)
            if (entry(i).first == key) {
                entry(i).second = value;
                return;
            }
        if (mInlineCount < kInline) {
            mInline[mInlineCount].first.assign(key);
            mInline[mInlineCount].second = value;
            ++mInlineCount;
            return;
        }
        if (mMore.empty())
            mMore.reserve(4);
        mMore.emplace_back(std::string(key), value);
    }
    // Binds a value made in place under a key that is not bound yet (the caller knows: the
    // bindings were just made or cleared), without looking for the key and without copying a
    // value made beforehand. Afterwards the bindings are those setUserAny(key, Any(value))
    // leaves.
    template <typename T>
    void bindNew(std::string_view key, T value)
    {
        assert(getUserAny(key).isEmpty() && "bindNew on a bound key");
        if (mInlineCount < kInline) {
            Entry& e = mInline[mInlineCount];
            // An unused entry's key is empty. A short key fits the string's own room, which an
            // empty string always has: put in character by character, inline, where the general
            // append would call out for a copy of a few bytes.
            if (e.first.empty() && key.size() <= kShortKey) {
                for (char c : key)
                    e.first.push_back(c);
            } else if (e.first.empty()) {
                e.first.append(key);
            } else {
                e.first.assign(key);
            }
            e.second.emplace<T>(std::move(value));
            ++mInlineCount;
            return;
        }
        if (mMore.empty())
            mMore.reserve(4);
        mMore.emplace_back(std::string(key), Any());
        mMore.back().second.emplace<T>(std::move(value));
    }
    // The value under key; an empty value when there is none.
    const Any& getUserAny(std::string_view key) const
    {
        static const Any empty;
        for (size_t i = 0; i < size(); ++i)
            if (entry(i).first == key)
                return entry(i).second;
        return empty;
    }
    void eraseUserAny(std::string_view key)
    {
        const size_t n = size();
        for (size_t i = 0; i < n; ++i)
            if (entry(i).first == key) {
                // The later values move up one place, keeping their order.
                for (size_t j = i + 1; j < n; ++j)
                    entry(j - 1) = std::move(entry(j));
                if (!mMore.empty()) {
                    mMore.pop_back();
                } else {
                    --mInlineCount;
                    mInline[mInlineCount].first.clear();
                    mInline[mInlineCount].second.reset();
                }
                return;
            }
    }
    size_t size() const { return mInlineCount + mMore.size(); }
    void clear()
    {
        for (size_t i = 0; i < mInlineCount; ++i) {
            mInline[i].first.clear();
            mInline[i].second.reset();
        }
        mInlineCount = 0;
        mMore.clear();
    }

private:
    static constexpr size_t kInline = 4;
    // The length of key an empty string holds without taking memory of its own (libstdc++'s
    // short string; a longer key put in by push_back would still be right, only slower). Not
    // std::string().capacity(): clang does not take that as a constant expression.
    static constexpr size_t kShortKey = 15;
    using Entry = std::pair<std::string, Any>;
    Entry& entry(size_t i) { return i < kInline ? mInline[i] : mMore[i - kInline]; }
    const Entry& entry(size_t i) const { return i < kInline ? mInline[i] : mMore[i - kInline]; }

    Entry mInline[kInline];
    size_t mInlineCount = 0;
    // Values past the first kInline (only when those are all taken).
    std::vector<Entry> mMore;
};

}  // namespace VORN
