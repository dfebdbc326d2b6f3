// A value of any copyable type, for named parameters whose type only the receiver knows.
#pragma once

#include <any>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace VORN {

class Any {
public:
    Any() = default;
    template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Any>>>
    Any(T&& value) : mValue(std::forward<T>(value))
    {
    }

    // Drops the held value and holds a T made from args, in place.
    template <typename T, typename... Args>
    std::decay_t<T>& emplace(Args&&... args)
    {
        return mValue.emplace<T>(std::forward<Args>(args)...);
    }

    bool isEmpty() const { return !mValue.has_value(); }
    bool has_value() const { return mValue.has_value(); }
    void reset() { mValue.reset(); }
    const std::type_info& getType() const { return mValue.type(); }

    // The held value when it has type T, else null.
    template <typename T>
    T* get()
    {
        return std::any_cast<T>(&mValue);
    }
    template <typename T>
    const T* get() const
    {
        return std::any_cast<T>(&mValue);
    }

private:
    std::any mValue;
};

// The held value as T; throws std::bad_any_cast when the type differs.
template <typename T>
T any_cast(const Any& any)
{
    if (const auto* value = any.get<std::remove_cv_t<std::remove_reference_t<T>>>())
        return *value;
    throw std::bad_any_cast();
}

}  // namespace VORN
