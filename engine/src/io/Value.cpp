#include "engine/io/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/io/RealChars.h"

namespace eng {

namespace {

const ValueMap kEmptyMap;
const ValueVector kEmptyVector;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading decimal integer of `s`, as atoll reads it (spaces, an optional sign, digits), but
// clamped to the range of long long instead of overflowing. No digits gives 0.
long long leadingInteger(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate as a negative number: its range is one larger, so LLONG_MIN itself fits.
    long long acc = 0;
    bool clamped = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        if (acc < (LLONG_MIN + digit) / 10) {
            clamped = true;
            break;
        }
        acc = acc * 10 - digit;
    }
    if (clamped) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return acc;
    return acc == LLONG_MIN ? LLONG_MAX : -acc;
}

// The leading decimal number of `s` ("12.5e3abc" -> 12500), independent of the C locale.
double leadingReal(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return 0.0;
    // Only plain decimals: "inf", "nan" and hex floats read as 0 like any other non-number.
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) return 0.0;
    double value = 0.0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = realchars::read(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod gives the saturated value (inf or 0).
        std::string copy(first, last);
        value = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

long long clampReal(double d) {
    if (std::isnan(d)) return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (d >= kLimit) return LLONG_MAX;
    if (d < -kLimit) return LLONG_MIN;
    return static_cast<long long>(d);
}

int clampInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string printReal(double d) {
    char buf[64];
    auto [ptr, ec] = realchars::write(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

}  // namespace

std::string Value::asString() const {
    switch (getType()) {
        case Type::STRING:
            return std::get<std::string>(v_);
        case Type::INTEGER:
            return std::to_string(std::get<long long>(v_));
        case Type::REAL:
            return printReal(std::get<double>(v_));
        case Type::BOOLEAN:
            return std::get<bool>(v_) ? "true" : "false";
        default:
            return "";
    }
}

long long Value::asInt64() const {
    switch (getType()) {
        case Type::STRING:
            return leadingInteger(std::get<std::string>(v_));
        case Type::INTEGER:
            return std::get<long long>(v_);
        case Type::REAL:
            return clampReal(std::get<double>(v_));
        case Type::BOOLEAN:
            return std::get<bool>(v_) ? 1 : 0;
        default:
            return 0;
    }
}

int Value::asInt() const {
    return clampInt(asInt64());
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::STRING:
            return leadingReal(std::get<std::string>(v_));
        case Type::INTEGER:
            return static_cast<double>(std::get<long long>(v_));
        case Type::REAL:
            return std::get<double>(v_);
        case Type::BOOLEAN:
            return std::get<bool>(v_) ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (getType()) {
        case Type::STRING: {
            const std::string& s = std::get<std::string>(v_);
            if (s == "true" || s == "TRUE" || s == "True" || s == "yes" || s == "YES" || s == "Yes")
                return true;
            return leadingReal(s) != 0.0;
        }
        case Type::INTEGER:
            return std::get<long long>(v_) != 0;
        case Type::REAL:
            return std::get<double>(v_) != 0.0;
        case Type::BOOLEAN:
            return std::get<bool>(v_);
        default:
            return false;
    }
}

const ValueMap& Value::asValueMap() const {
    if (const auto* m = std::get_if<ValueMap>(&v_)) return *m;
    return kEmptyMap;
}

const ValueVector& Value::asValueVector() const {
    if (const auto* v = std::get_if<ValueVector>(&v_)) return *v;
    return kEmptyVector;
}

}  // namespace eng
