#pragma once
// printf-style formatting of the game's format texts ("Nouvelle découverte : %s", "%02d:%02d",
// "%+d", "%.1f", "%%"), always in the C locale, with typed arguments instead of C varargs.
// Directives: flags "-+ 0#", a width, a precision, then s d i u x X o c f F e E g G or %.
// Widths and %s precisions count characters, not bytes. A directive without its argument, or one
// that is not understood, is copied as it stands; both and surplus arguments are logged as warnings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng {

namespace detail {

struct FormatArg {
    enum class Kind { Int, UInt, Float, Double, Bool, Text } kind = Kind::Int;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0.0;
    std::string_view text;
};

template <class T>
FormatArg make_format_arg(const T& v) {
    using K = FormatArg::Kind;
    FormatArg a;
    if constexpr (std::is_same_v<T, bool>) {
        a.kind = K::Bool;
        a.u = v ? 1 : 0;
    } else if constexpr (std::is_same_v<T, char>) {
        a.kind = K::Text;
        a.text = std::string_view(&v, 1);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        a.kind = K::Int;
        a.i = v;
    } else if constexpr (std::is_integral_v<T>) {
        a.kind = K::UInt;
        a.u = v;
    } else if constexpr (std::is_same_v<T, float>) {
        a.kind = K::Float;
        a.d = v;
    } else if constexpr (std::is_floating_point_v<T>) {
        a.kind = K::Double;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
        const char* p = v;
        a.kind = K::Text;
        a.text = p ? std::string_view(p) : std::string_view();
    } else {
        static_assert(std::is_convertible_v<const T&, std::string_view>, "eng::format: unsupported argument type");
        a.kind = K::Text;
        a.text = std::string_view(v);
    }
    return a;
}

std::string format_args(std::string_view fmt, const FormatArg* args, size_t count);

}  // namespace detail

template <class... A>
std::string format(std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return detail::format_args(fmt, nullptr, 0);
    } else {
        const detail::FormatArg list[] = {detail::make_format_arg(args)...};
        return detail::format_args(fmt, list, sizeof...(A));
    }
}

}  // namespace eng
