// The picture libraries are loaded only when a file needs one, so that a program that never
// meets such a file starts as fast as one without them.
#pragma once

#include <string>

namespace tamrilo {

// One library's functions, bound by name. Open each library once, from a function-local
// static; it stays loaded for the rest of the process.
class SharedLibrary {
  public:
    // name and package go into the message when the library is missing.
    SharedLibrary(const char* soname, const char* name, const char* package);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Fills fn with the named function. After the first failure nothing more is bound, and
    // error() says what was missing.
    template <class Fn>
    SharedLibrary& bind(Fn& fn, const char* symbolName) {
        fn = error_.empty() ? reinterpret_cast<Fn>(symbol(symbolName)) : nullptr;
        if (fn == nullptr && error_.empty()) {
            error_ = std::string("Funktion ") + symbolName + " fehlt in " + soname_;
        }
        return *this;
    }

    // Empty while the library and every function bound so far are there.
    const std::string& error() const { return error_; }

  private:
    void* symbol(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace tamrilo
