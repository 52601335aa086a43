// The hand's closed surface in the rest pose, in model space, each vertex bound
// to one joint, with per-corner normals and skin texture coordinates.
#pragma once

#include <vector>

#include "exact_math.h"

struct HandVertex {
    Vec3 position;
    int joint = 0;
};

struct HandTriangle {
    int vertices[3] = {0, 0, 0};    // counter-clockwise seen from outside
    double s[3] = {0.0, 0.0, 0.0};  // texture x, 0 at the picture's left
    double t[3] = {0.0, 0.0, 0.0};  // texture y, 0 at the picture's top
    Vec3 normals[3];                // the vertices' shared, smooth normals
};

struct HandMesh {
    std::vector<HandVertex> vertices;
    std::vector<HandTriangle> triangles;
};

HandMesh BuildHandMesh();

// Where the skin texture puts things, in pixels of the 256 x 256 picture
// (x from the left, y from the top), so that the painting matches the mesh.
inline constexpr int SKIN_SIZE = 256;
struct SkinPoint {
    double x = 0.0;
    double y = 0.0;
};
// Planar projections of the back of the hand and of the palm.
SkinPoint BackOfHandToSkin(Vec3 p);
SkinPoint PalmToSkin(Vec3 p);
// An unrolled tube: the finger (or THUMB, or the arm as FINGER_COUNT), the
// angle around it in eighths of a turn from its outer side over its back (2)
// to its palm side (6), and the distance along it from its base, 0 to 1.
SkinPoint TubeToSkin(int tube, double eighths, double along);
// Where along each finger's strip (0 to 1) its joint rings and tip lie.
std::vector<double> FingerRingPlaces(int finger);
// Fraction of a finger's strip where the last joint (the nail's segment) starts.
double DistalStart(int finger);
