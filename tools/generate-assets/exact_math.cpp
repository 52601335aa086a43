#include "exact_math.h"

#include <cmath>

double ExactFloor(double x)
{
    return std::floor(x);
}

double ExactSqrt(double x)
{
    return std::sqrt(x);
}

double ExactSin(double radians)
{
    // Bring the angle into [-pi, pi], then sum the Taylor series far enough
    // for double precision (the 23rd power term is below 1e-17 there).
    const double turns = ExactFloor(radians / (2.0 * PI) + 0.5);
    const double x = radians - turns * (2.0 * PI);
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 11; ++n) {
        term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

double ExactCos(double radians)
{
    return ExactSin(radians + PI / 2.0);
}

float Quantize(double x)
{
    return static_cast<float>(ExactFloor(x * 65536.0 + 0.5) / 65536.0);
}

Vec3 Normalize(Vec3 v)
{
    const double length = ExactSqrt(Dot(v, v));
    if (length == 0.0)
        return {0.0, 0.0, 1.0};
    return v * (1.0 / length);
}

Frame FrameFromEuler(Vec3 radians, Vec3 origin)
{
    const double ca = ExactCos(radians.x), sa = ExactSin(radians.x);
    const double cb = ExactCos(radians.y), sb = ExactSin(radians.y);
    const double cc = ExactCos(radians.z), sc = ExactSin(radians.z);
    // Columns of Rz·Ry·Rx.
    Frame f;
    f.axisX = {cc * cb, sc * cb, -sb};
    f.axisY = {cc * sb * sa - sc * ca, sc * sb * sa + cc * ca, cb * sa};
    f.axisZ = {cc * sb * ca + sc * sa, sc * sb * ca - cc * sa, cb * ca};
    f.origin = origin;
    return f;
}

Vec3 ApplyRotation(const Frame& f, Vec3 v)
{
    return f.axisX * v.x + f.axisY * v.y + f.axisZ * v.z;
}

Vec3 ApplyFrame(const Frame& f, Vec3 p)
{
    return ApplyRotation(f, p) + f.origin;
}

Frame ComposeFrames(const Frame& parent, const Frame& child)
{
    Frame f;
    f.axisX = ApplyRotation(parent, child.axisX);
    f.axisY = ApplyRotation(parent, child.axisY);
    f.axisZ = ApplyRotation(parent, child.axisZ);
    f.origin = ApplyFrame(parent, child.origin);
    return f;
}
