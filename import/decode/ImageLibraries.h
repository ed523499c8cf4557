// The picture libraries are loaded only when a file needs one, so that a program that never
// meets such a file starts as fast as one without them.
#pragma once

#include <string>
#include <type_traits>

namespace tamrilo {

// One library's functions, bound by name. A decoder keeps the library and its functions in
// one struct, made once in a function-local static, so each function is named in one place:
//
//     struct GifApi {
//         SharedLibrary lib{"libgif.so.7", "giflib", "libgif7"};
//         decltype(&DGifOpen) open = lib.function("DGifOpen");
//         std::string error = lib.error();  // last: members are made in the order written
//     };
//
// The library stays loaded for the rest of the process.
class SharedLibrary {
  public:
    // A function's address, turned into the pointer type it is stored in.
    class Function {
      public:
        explicit Function(void* address) : address_(address) {}

        template <class Fn>
        requires std::is_function_v<std::remove_pointer_t<Fn>>
        operator Fn() const { return reinterpret_cast<Fn>(address_); }

      private:
        void* address_;
    };

    // name and package go into the message when the library is missing.
    SharedLibrary(const char* soname, const char* name, const char* package);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The named function. After the first failure nothing more is bound (every later function
    // is null), and error() says what was missing.
    Function function(const char* symbolName) {
        void* address = error_.empty() ? symbol(symbolName) : nullptr;
        if (address == nullptr && error_.empty()) {
            error_ = std::string("Funktion ") + symbolName + " fehlt in " + soname_;
        }
        return Function(address);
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
