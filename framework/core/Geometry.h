#pragma once

namespace vy {

struct Point {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const Size&) const = default;
};

// The top-left corner and the extent.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // (0, 0, 0, 0) when the two do not overlap, touching edges included.
    Rect Intersect(const Rect& other) const;

    bool operator==(const Rect&) const = default;
};

// A 2D affine transform in row-vector form: (x, y) maps to (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy).
struct Matrix3x2 {
    float m11 = 1.0f;
    float m12 = 0.0f;
    float m21 = 0.0f;
    float m22 = 1.0f;
    float dx = 0.0f;
    float dy = 0.0f;

    // This transform first, then the other.
    Matrix3x2 operator*(const Matrix3x2& other) const;
    // False, with *out untouched, when the matrix is singular.
    bool Invert(Matrix3x2* out) const;
    // The axis-aligned bounds of the transformed corners.
    Rect TransformBounds(const Rect& rect) const;

    bool operator==(const Matrix3x2&) const = default;
};

}  // namespace vy
