// The engine's singleton template: the constructor of the one instance stores it in a
// process-wide pointer, its destructor clears it.
#pragma once

#include <cassert>

namespace VORN {

template <typename T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& getSingleton()
    {
        assert(msSingleton && "singleton used before it was created");
        return *msSingleton;
    }
    static T* getSingletonPtr() { return msSingleton; }

protected:
    // The derived object is not constructed yet when this runs, so UBSan's dynamic-type check
    // would object to the downcast; only the address is stored here.
#if defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    Singleton()
    {
        assert(!msSingleton && "second instance of a singleton");
        msSingleton = static_cast<T*>(this);
    }
    ~Singleton() { msSingleton = nullptr; }

    static inline T* msSingleton = nullptr;
};

}  // namespace VORN
