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
    Singleton()
    {
        assert(!msSingleton && "second instance of a singleton");
        msSingleton = static_cast<T*>(this);
    }
    ~Singleton() { msSingleton = nullptr; }

    static inline T* msSingleton = nullptr;
};

}  // namespace VORN
