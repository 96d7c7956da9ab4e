#pragma once
// Plain value types shared by the whole engine: vectors, sizes, rectangles, colours, transforms.
// All coordinates are design units, origin at the bottom left, y up.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    /// Edges included, like a finger on the border of a button.
    constexpr bool containsPoint(Vec2 p) const {
        // Rect(10, 0, 20, 5) holds x from 10 to 30 inclusive, so a point on a border shared by two
        // rectangles is in both. A zero-size rectangle still contains its origin; a negative width
        // or height contains nothing, as its maximum lies below its minimum.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool operator==(const Rect& o) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    // A colour's channels, in the order every colour is written.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(const Color3B& o) const = default;
    static const Color3B kWhite, kBlack, kGray, kRed, kGreen, kBlue, kYellow;
};
inline constexpr Color3B Color3B::kWhite{255, 255, 255};
inline constexpr Color3B Color3B::kBlack{0, 0, 0};
inline constexpr Color3B Color3B::kGray{166, 166, 166};
inline constexpr Color3B Color3B::kRed{255, 0, 0};
inline constexpr Color3B Color3B::kGreen{0, 255, 0};
inline constexpr Color3B Color3B::kBlue{0, 0, 255};
inline constexpr Color3B Color3B::kYellow{255, 255, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    // A colour's channels, in the order every colour is written.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4B(Color3B c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    constexpr bool operator==(const Color4B& o) const = default;
};

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // The defaults form the identity matrix, which is what identity() relies on when it returns
    // {}.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    static constexpr Affine identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// this * o: apply o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // Order matters. Moving by (10, 0) times scaling by 2 gives a = d = 2, tx = 10, so (1, 1)
        // lands on (12, 2); swapped, tx becomes 2 * 10 = 20 and the point lands on (22, 2).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // An inverse exists only while a*d - b*c is non-zero; a scale of 0 on either axis makes it
    // zero.
    Affine inverse() const;
};

}  // namespace eng
