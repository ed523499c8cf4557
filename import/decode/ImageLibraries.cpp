/*
 * Opens one library with dlopen and looks up its symbols: a failed open leaves handle_ null and
 * the reason in error_, and symbol() then gives null without calling dlsym.
 */
#include "import/decode/ImageLibraries.h"

#include <dlfcn.h>

namespace tamrilo {

SharedLibrary::SharedLibrary(const char* soname, const char* name, const char* package)
    : soname_(soname) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        error_ = std::string(name) + " ist nicht installiert (Paket " + package +
                 "): " + (why != nullptr ? why : soname);
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace tamrilo
