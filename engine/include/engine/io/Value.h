#pragma once
// Property-list values: strings, integers, reals, booleans, dictionaries and arrays.
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class Value;
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { NONE, STRING, INTEGER, REAL, BOOLEAN, MAP, VECTOR };
    Value() = default;
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(int i) : v_(static_cast<long long>(i)) {}
    Value(long long i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(bool b) : v_(b) {}
    Value(ValueMap m) : v_(std::move(m)) {}
    Value(ValueVector v) : v_(std::move(v)) {}

    Type getType() const { return static_cast<Type>(v_.index()); }
    [[nodiscard]] bool isNull() const { return getType() == Type::NONE; }
    /// Conversions never throw: a string converts by its leading number (0 if none), numbers
    /// print in decimal, containers give empty / 0.
    std::string asString() const;
    int asInt() const;
    long long asInt64() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    [[nodiscard]] bool asBool() const;
    /// Empty containers for other types.
    const ValueMap& asValueMap() const;
    const ValueVector& asValueVector() const;
    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, std::string, long long, double, bool, ValueMap, ValueVector> v_;
};

}  // namespace eng
