// A dialog the main window builds the first time anything asks for it rather than with the main
// window: get(), ->, * and the truth test all build it; built() only looks. Once built (or reset)
// it stays as it is. Application thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace zel {

template <typename T>
class LazyDialog {
public:
    using element_type = T;

    // What builds the dialog on first use (null: it stays empty).
    void setFactory(std::function<std::unique_ptr<T>()> factory)
    {
        factory_ = std::move(factory);
        asked_ = false;
    }

    T* get() const
    {
        if (!asked_) {
            asked_ = true;
            // The factory goes before it runs: a build that asks for its own dialog sees null.
            std::function<std::unique_ptr<T>()> factory = std::move(factory_);
            factory_ = nullptr;
            if (factory)
                dialog_ = factory();
        }
        return dialog_.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const LazyDialog& dialog, std::nullptr_t) { return dialog.get() == nullptr; }

    // The dialog when it has been built; never builds it.
    T* built() const { return dialog_.get(); }

    // Destroys the dialog if it was built; it is not built afterwards.
    void reset()
    {
        asked_ = true;
        factory_ = nullptr;
        dialog_.reset();
    }

private:
    mutable std::function<std::unique_ptr<T>()> factory_;
    mutable std::unique_ptr<T> dialog_;
    mutable bool asked_ = true;
};

}  // namespace zel
