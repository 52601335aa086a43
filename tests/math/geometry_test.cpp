#include <gtest/gtest.h>

#include <cmath>

#include "math/matrix4.h"

namespace {

void ExpectVector(const Vector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6);
    EXPECT_NEAR(v.y, y, 1e-6);
    EXPECT_NEAR(v.z, z, 1e-6);
}

TEST(Geometry, DefaultsAreIdentityAndZero)
{
    Matrix4 m;
    Matrix4 identity;
    identity.SetZero();
    identity.LoadIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], identity[i]);
    const Quaternion q;
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.w, 1.0);
    const Vector3 v;
    EXPECT_EQ(v.x + v.y + v.z, 0.0f);
}

TEST(Geometry, ProductAppliesRightOperandFirst)
{
    Matrix4 translation;
    translation.SetTranslation(1.0f, 0.0f, 0.0f);
    const Matrix4 rotation = MatrixFromQuaternion(QuaternionFromEulerDegrees(0.0f, 0.0f, 90.0f));
    const Vector3 point(1.0f, 0.0f, 0.0f);
    ExpectVector(TransformPoint(MatrixMultiply(translation, rotation), point), 1.0f, 1.0f, 0.0f);
    ExpectVector(TransformPoint(MatrixMultiply(rotation, translation), point), 0.0f, 2.0f, 0.0f);
}

TEST(Geometry, SetTranslationTouchesOnlyTheTranslationColumn)
{
    Matrix4 m = MatrixFromEulerDegrees(10.0f, 20.0f, 30.0f);
    const Matrix4 before = m;
    m.SetTranslation(0.5f, -2.0f, 7.25f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m[i], before[i]);
    EXPECT_EQ(m[15], 1.0);
    const Vector3 origin = TransformPoint(m, Vector3());
    EXPECT_EQ(origin.x, 0.5f);
    EXPECT_EQ(origin.y, -2.0f);
    EXPECT_EQ(origin.z, 7.25f);
}

TEST(Geometry, InverseOperationsUndoForwardOnes)
{
    Matrix4 m = MatrixFromQuaternion(QuaternionFromEulerDegrees(33.0f, -71.0f, 125.0f));
    m.SetTranslation(3.0f, -4.0f, 5.0f);
    const Vector3 p(0.25f, -1.5f, 2.0f);
    ExpectVector(InverseRotateVector(m, RotateVector(m, p)), p.x, p.y, p.z);
    const Vector3 there = TranslateVector(m, RotateVector(m, p));
    ExpectVector(InverseRotateVector(m, InverseTranslateVector(m, there)), p.x, p.y, p.z);
}

TEST(Geometry, TheTwoEulerConventionsTurnTheFirstAngleOppositeWays)
{
    const Vector3 up(0.0f, 1.0f, 0.0f);
    ExpectVector(RotateVector(MatrixFromEulerDegrees(90.0f, 0.0f, 0.0f), up), 0.0f, 0.0f, -1.0f);
    ExpectVector(RotateVector(MatrixFromQuaternion(QuaternionFromEulerDegrees(90.0f, 0.0f, 0.0f)), up), 0.0f, 0.0f,
                 1.0f);
    const Quaternion q = QuaternionFromEulerDegrees(90.0f, 0.0f, 0.0f);
    EXPECT_NEAR(q.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(q.y, 0.0);
    EXPECT_EQ(q.z, 0.0);
}

TEST(Geometry, EulerConventionsAgreeOnTheSecondAngleAndDifferOnTheThird)
{
    const Vector3 x(1.0f, 0.0f, 0.0f);
    // About y both forms turn the same way.
    const Vector3 byMatrix = RotateVector(MatrixFromEulerDegrees(0.0f, 90.0f, 0.0f), x);
    const Vector3 byQuaternion = RotateVector(MatrixFromQuaternion(QuaternionFromEulerDegrees(0.0f, 90.0f, 0.0f)), x);
    ExpectVector(byMatrix, byQuaternion.x, byQuaternion.y, byQuaternion.z);
    ExpectVector(byMatrix, 0.0f, 0.0f, -1.0f);
    ExpectVector(RotateVector(MatrixFromEulerDegrees(0.0f, 0.0f, 90.0f), x), 0.0f, -1.0f, 0.0f);
    ExpectVector(RotateVector(MatrixFromQuaternion(QuaternionFromEulerDegrees(0.0f, 0.0f, 90.0f)), x), 0.0f, 1.0f,
                 0.0f);
}

TEST(Geometry, SlerpEndsAndBranches)
{
    const Quaternion p = QuaternionFromEulerDegrees(10.0f, 0.0f, 0.0f);
    const Quaternion q = QuaternionFromEulerDegrees(0.0f, 80.0f, 0.0f);
    const Quaternion start = QuaternionSlerp(p, q, 0.0), end = QuaternionSlerp(p, q, 1.0);
    EXPECT_NEAR(start.x, p.x, 1e-15);
    EXPECT_NEAR(start.w, p.w, 1e-15);
    EXPECT_NEAR(end.y, q.y, 1e-15);
    EXPECT_NEAR(end.w, q.w, 1e-15);

    // Opposite signs: the far end comes out negated.
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    const Quaternion flipped = QuaternionSlerp(p, negated, 1.0);
    EXPECT_NEAR(flipped.y, q.y, 1e-15);
    EXPECT_NEAR(flipped.w, q.w, 1e-15);

    // Nearly parallel: the linear branch, with no NaN.
    const Quaternion same = QuaternionSlerp(p, p, 0.3);
    EXPECT_FALSE(std::isnan(same.w));
    EXPECT_NEAR(same.x, p.x, 1e-15);

    const Quaternion identity, minusIdentity(0.0, 0.0, 0.0, -1.0);
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        const Quaternion r = QuaternionSlerp(identity, minusIdentity, t);
        EXPECT_EQ(r.x, 0.0);
        EXPECT_EQ(r.y, 0.0);
        EXPECT_EQ(r.z, 0.0);
        EXPECT_EQ(r.w, 1.0);
    }
}

TEST(Geometry, SlerpMidpointIsHalfTheAngle)
{
    const Quaternion p;
    const Quaternion q = QuaternionFromEulerDegrees(0.0f, 0.0f, 90.0f);
    const Quaternion half = QuaternionSlerp(p, q, 0.5);
    const Quaternion expected = QuaternionFromEulerDegrees(0.0f, 0.0f, 45.0f);
    EXPECT_NEAR(half.z, expected.z, 1e-12);
    EXPECT_NEAR(half.w, expected.w, 1e-12);
}

TEST(Geometry, DegreesToRadiansAndDistances)
{
    EXPECT_EQ(DegreesToRadians(180.0f), M_PI);
    EXPECT_EQ(DistanceSquared(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 6.0f, 3.0f)), 25.0);
}

}  // namespace
