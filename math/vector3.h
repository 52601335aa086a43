// Three-float vector: vertex positions, normals, key values, hand positions.
#pragma once

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
};

// Arithmetic is done in double and rounded to float when stored.
Vector3 VectorSubtract(const Vector3& a, const Vector3& b);
double VectorLengthSquared(const Vector3& v);
// The difference is rounded to float before it is squared.
double DistanceSquared(const Vector3& a, const Vector3& b);
