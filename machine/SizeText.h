// Texts that name a machine's sizes, put together at compile time from its description, so
// that they stay constants (tables of string views, a checksum over a text) and still take the
// numbers from one place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tamrilo {

template <typename Char, std::size_t N>
struct SizeText {
    Char chars[N + 1]{};

    constexpr SizeText() = default;
    constexpr SizeText(const Char (&text)[N + 1]) { std::copy_n(text, N + 1, chars); }
    constexpr std::basic_string_view<Char> view() const { return {chars, N}; }
    constexpr const Char* c_str() const { return chars; }
    static constexpr std::size_t size() { return N; }
};

template <typename Char, std::size_t N>
SizeText(const Char (&)[N]) -> SizeText<Char, N - 1>;

constexpr std::size_t digitCount(int n) {
    std::size_t count = 1;
    for (; n >= 10; n /= 10) {
        ++count;
    }
    return count;
}

// A non-negative number in decimal digits.
template <typename Char, int Value>
constexpr SizeText<Char, digitCount(Value)> decimalText() {
    static_assert(Value >= 0);
    SizeText<Char, digitCount(Value)> out;
    int v = Value;
    for (std::size_t at = digitCount(Value); at-- > 0; v /= 10) {
        out.chars[at] = static_cast<Char>('0' + v % 10);
    }
    return out;
}

template <typename Char, std::size_t... N>
constexpr SizeText<Char, (N + ...)> joinText(const SizeText<Char, N>&... parts) {
    SizeText<Char, (N + ...)> out;
    std::size_t at = 0;
    ((std::copy_n(parts.chars, N, out.chars + at), at += N), ...);
    return out;
}

}  // namespace tamrilo
