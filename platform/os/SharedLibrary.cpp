#include "os/SharedLibrary.h"

#include <dlfcn.h>

namespace os {

namespace {

std::string loaderError(const std::string& fileName)
{
    // dlerror's text belongs to the calling thread until its next dl* call.
    const char* text = ::dlerror();
    return text ? std::string(text) : fileName + ": cannot be loaded";
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& fileName) : fileName_(fileName)
{
    // Local: the library's symbols are reached only through symbol(), so they never stand in for
    // functions of the same name elsewhere in the process.
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        error_ = loaderError(fileName);
}

void* SharedLibrary::symbol(const char* name)
{
    if (!handle_) {
        if (error_.empty())
            error_ = fileName_ + ": not loaded";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address)
        error_ = loaderError(fileName_ + ": " + name);
    return address;
}

}  // namespace os
