// A shared library loaded while the program runs, for a feature whose libraries (and everything
// they depend on) the program should not map every time it starts.
#pragma once

#include <string>

namespace os {

class SharedLibrary {
public:
    // Loads the library of that file name, looked for the way the dynamic loader looks for a
    // program's own libraries (a bare name such as "libz.so.1" searches the system's folders),
    // and binds its symbols at once. A file that is missing or cannot be loaded leaves the object
    // unloaded, with the loader's message in error() (e.g. "libz.so.9: cannot open shared object
    // file: No such file or directory").
    explicit SharedLibrary(const std::string& fileName);
    // The library stays in the process once loaded: functions taken from it stay valid after
    // this object is gone.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // The address of the function or variable of that name in the library (or in the libraries
    // it loaded); nullptr when it is absent or the library is not loaded, with the loader's
    // message in error().
    void* symbol(const char* name);
    // symbol() as a function of the type the pointer declares (usually decltype(&::name)); false,
    // with the pointer null, when it is absent.
    template <typename Function>
    bool bind(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }
    // Why the last load or look-up failed; empty after a successful load.
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string fileName_;
    std::string error_;
};

}  // namespace os
