#pragma once

#include <optional>
#include <string>
#include <utility>

namespace eng {

/// Why a call failed, in words the caller prints as they stand.
struct Failure {
    std::string why;
};

/// What a call that may fail gives back when its caller tells a person why: the value, or the
/// failure's words. `Result<void>` is an action's: `{}` when it worked. Tested like a pointer
/// (`if (!r) print(r.error())`); the value is there only when it worked.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}                // NOLINT(google-explicit-constructor)
    Result(Failure failure) : error_(std::move(failure.why)) {}  // NOLINT(google-explicit-constructor)

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    /// The value, or `fallback` when it failed.
    T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }
    /// Empty when it worked.
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : ok_(false), error_(std::move(failure.why)) {}  // NOLINT(google-explicit-constructor)

    explicit operator bool() const { return ok_; }
    /// Empty when it worked.
    const std::string& error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

}  // namespace eng
