// The picture libraries are loaded only when a file needs one, so that a program that never
// meets such a file starts as fast as one without them.
#pragma once

#include <string>

namespace tamrilo {

class SharedLibrary {
  public:
    // Loads the library by its soname once per process; it stays loaded.
    static const SharedLibrary& get(const char* soname);

    bool ok() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Fills fn with the named function; false (and error set) when it is missing.
    template <class Fn>
    bool bind(Fn& fn, const char* name, std::string& error) const {
        fn = reinterpret_cast<Fn>(symbol(name));
        if (fn == nullptr) {
            error = std::string("Funktion ") + name + " fehlt in " + soname_;
        }
        return fn != nullptr;
    }

  private:
    explicit SharedLibrary(const char* soname);
    void* symbol(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace tamrilo
