#pragma once
// Reals to and from text, locale-free and exact both ways: std::from_chars / std::to_chars for
// double where the standard library has them, else the same results by strtod and the shortest
// "%.*g" that reads back to the same double (a standard library without floating-point
// to_chars, such as the one of the browser's build; both read the C locale's point, which the
// game never changes). No state.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng::realchars {

/// The portable forms, compiled everywhere (the tests hold them to the standard library's).
namespace portable {

inline std::from_chars_result read(const char* first, const char* last, double& value) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = first;
    size_t digits = 0;
    while (p < last && digit(*p)) ++p, ++digits;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && digit(*p)) ++p, ++digits;
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && digit(*q)) {
            while (q < last && digit(*q)) ++q;
            p = q;
        }
    }
    const std::string copy(first, p);
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    // strtod says ERANGE for a subnormal result too, which from_chars takes as it is.
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

inline std::to_chars_result write(char* first, char* last, double value) {
    char buf[40];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, std::errc()};
}

}  // namespace portable

/// As std::from_chars(first, last, value, chars_format::general): no sign, no "inf"/"nan".
inline std::from_chars_result read(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    return portable::read(first, last, value);
#endif
}

/// As std::to_chars(first, last, value): the shortest text that reads back to `value`.
inline std::to_chars_result write(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::to_chars(first, last, value);
#else
    return portable::write(first, last, value);
#endif
}

}  // namespace eng::realchars
