/*
 * Wraps dlopen and dlsym: get finds or creates the object for a soname under a mutex, and a failed
 * load leaves a null handle, from which symbol yields null.
 */
#include "import/ImageLibraries.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace tamrilo {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        error_ = why != nullptr ? why : soname;
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

const SharedLibrary& SharedLibrary::get(const char* soname) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<SharedLibrary>> loaded;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& slot = loaded[soname];
    if (!slot) {
        // A failed load fills the slot too, so it is not tried again.
        slot.reset(new SharedLibrary(soname));
    }
    return *slot;
}

}  // namespace tamrilo
