// 4x4 double matrix in column-major order: element (row r, column c) lives at
// index 4c + r, translation at 12..14. The array goes to glMultMatrixd as is.
#pragma once

#include "math/quaternion.h"
#include "math/vector3.h"

inline constexpr double DEG_TO_RAD = 0.017453292519943295;

struct Matrix4 {
    double m[16];

    Matrix4() { LoadIdentity(); }

    double& operator[](int i) { return m[i]; }
    double operator[](int i) const { return m[i]; }

    void SetZero();
    void LoadIdentity();
    // Widens x, y, z into elements 12..14; the rotation block is untouched.
    void SetTranslation(float x, float y, float z);
    void SetTranslation(const Vector3& t) { SetTranslation(t.x, t.y, t.z); }
};

// a·b: applied to a column vector, b acts first.
Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b);

Vector3 TransformPoint(const Matrix4& m, const Vector3& v);          // R·v + t
Vector3 RotateVector(const Matrix4& m, const Vector3& v);            // R·v
Vector3 InverseRotateVector(const Matrix4& m, const Vector3& v);     // Rᵀ·v
Vector3 TranslateVector(const Matrix4& m, const Vector3& v);         // v + t
Vector3 InverseTranslateVector(const Matrix4& m, const Vector3& v);  // v − t

// Rz(−c)·Ry(b)·Rx(−a): the first and third angles turn the opposite way from
// QuaternionFromEulerDegrees. Hand and view orientation use this form.
Matrix4 MatrixFromEulerDegrees(float a, float b, float c);
// Uses q as given, without normalising it.
Matrix4 MatrixFromQuaternion(const Quaternion& q);

double DegreesToRadians(float degrees);
