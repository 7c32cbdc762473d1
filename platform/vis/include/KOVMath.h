/*
 * Small value types for points, free vectors and unit directions, with the operators that combine
 * them. Subtracting two points gives a vector, and a point plus a vector gives a point again.
 * Directions normalize on construction and turn into plain vectors by themselves, while the way
 * back must be spelled out because it drops the length. Camera arithmetic widens directions to
 * doubles first, then uses the named dot and cross functions.
 */
#pragma once

#include <cmath>

// Single-precision model-space types. A direction is always unit length (or zero when built
// from a zero vector).
struct KOVMathVectorf {
    float x = 0.f, y = 0.f, z = 0.f;
    KOVMathVectorf() = default;
    KOVMathVectorf(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    float Norm() const { return std::sqrt(x * x + y * y + z * z); }
};

struct KOVMathDirectionf {
    // The default is +z, so a direction built without arguments already has unit length.
    float x = 0.f, y = 0.f, z = 1.f;
    KOVMathDirectionf() = default;
    KOVMathDirectionf(float ax, float ay, float az) { Set(ax, ay, az); }
    explicit KOVMathDirectionf(const KOVMathVectorf& v) { Set(v.x, v.y, v.z); }
    operator KOVMathVectorf() const { return {x, y, z}; }

private:
    // Divides by the length: (3, 0, 4) has n = 5 and becomes (0.6, 0, 0.8). The n > 0 test avoids
    // dividing by zero and also sends a NaN length to the zero direction.
    void Set(float ax, float ay, float az) {
        const float n = std::sqrt(ax * ax + ay * ay + az * az);
        if (n > 0.f) {
            x = ax / n;
            y = ay / n;
            z = az / n;
        } else {
            x = y = z = 0.f;
        }
    }
};

struct KOVMathPointf {
    float x = 0.f, y = 0.f, z = 0.f;
    KOVMathPointf() = default;
    KOVMathPointf(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

struct KOVMathPoint2Df {
    float x = 0.f, y = 0.f;
    KOVMathPoint2Df() = default;
    KOVMathPoint2Df(float ax, float ay) : x(ax), y(ay) {}
};

inline KOVMathVectorf operator-(const KOVMathPointf& a, const KOVMathPointf& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline KOVMathPointf operator+(const KOVMathPointf& p, const KOVMathVectorf& v) {
    return {p.x + v.x, p.y + v.y, p.z + v.z};
}
inline KOVMathVectorf operator+(const KOVMathVectorf& a, const KOVMathVectorf& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline KOVMathVectorf operator-(const KOVMathVectorf& a, const KOVMathVectorf& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline KOVMathVectorf operator*(float s, const KOVMathVectorf& v) {
    return {s * v.x, s * v.y, s * v.z};
}
// Returns a vector because scaling breaks unit length: 2 * (0, 0, 1) is (0, 0, 2).
inline KOVMathVectorf operator*(float s, const KOVMathDirectionf& d) {
    return {s * d.x, s * d.y, s * d.z};
}
inline float operator*(const KOVMathVectorf& a, const KOVMathVectorf& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float operator*(const KOVMathVectorf& a, const KOVMathDirectionf& d) {
    return a.x * d.x + a.y * d.y + a.z * d.z;
}
inline float operator*(const KOVMathDirectionf& a, const KOVMathDirectionf& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: x ^ y gives +z, and swapping the operands flips the sign. ^ binds more loosely
// than * and +, so parenthesize it inside larger expressions.
inline KOVMathVectorf operator^(const KOVMathVectorf& a, const KOVMathVectorf& b) { // cross product
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Double precision for the camera arithmetic, whose single-precision rounding would move a
// picture: the viewpoint's frame, the camera's words and its turns.
struct KOVMathVectord {
    double x = 0., y = 0., z = 0.;
};

// Widening keeps the float rounding already in d, so the result is unit length only to single
// precision.
inline KOVMathVectord KOVMathVectordOf(const KOVMathDirectionf& d) {
    return {d.x, d.y, d.z};
}
inline double KOVDot(const KOVMathVectord& a, const KOVMathVectord& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Not normalized: for unit inputs the length is the sine of the angle between them, zero when they
// are parallel.
inline KOVMathVectord KOVCross(const KOVMathVectord& a, const KOVMathVectord& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
