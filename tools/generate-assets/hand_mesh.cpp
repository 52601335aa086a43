#include "hand_mesh.h"

#include "hand_skeleton.h"

// The surface is built from tubes: a palm tube from the wrist to the
// knuckles whose front rim is made of the four finger tubes' first rings, a
// thumb tube that starts at a hole in the palm's thumb side, and a forearm
// tube behind the wrist. Rings of one tube run counter-clockwise seen from
// the tube's tip, so every strip between two rings faces outward.

// Twelve around a finger: enough that a finger filling the screen shows no
// facets. Along the fingers the rings sit only where the shape changes, so
// that a hand costs little more to skin and draw than one of eight a ring.
static constexpr int RING = 12;
static constexpr int QUARTER = RING / 4;
// Vertices of one finger ring on the back (and on the palm side) between its
// two sides; the palm's rim takes them from each finger.
static constexpr int RIM_SPAN = 2 * QUARTER - 1;

// A finger ring's vertex k lies at k twelfths of a turn from the outer side
// (+x) over the back (+y).
static double RingCos(int k)
{
    return ExactCos(2.0 * PI * k / RING);
}
static double RingSin(int k)
{
    return ExactSin(2.0 * PI * k / RING);
}

// Two sides and RIM_SPAN on the back and the palm side for each finger.
static constexpr int PALM_COLUMNS = 2 + 8 * RIM_SPAN;
static constexpr int PALM_SIDE_COLUMN = 1 + 4 * RIM_SPAN;  // the little finger's side
static constexpr int PALM_RINGS = 4;                       // wrist ring to the last ring before the knuckles
// The forearm narrows from the wrist and ends in a half ellipsoid: its
// rings' vertex counts, half-widths, half-heights and places along -z, and
// the end's point.
static constexpr int ARM_RINGS = 5;
static constexpr int ARM_COLUMNS[ARM_RINGS] = {14, 12, 10, 8, 6};
static const Vec3 ARM_RADII[ARM_RINGS] = {
    {12.0, 8.5, -8.0}, {10.6, 7.6, -26.0}, {9.0, 6.4, -35.0}, {6.2, 4.4, -39.6}, {3.2, 2.3, -41.4}};
static constexpr double ARM_END = -42.0;

// --- texture layout -------------------------------------------------------

static constexpr double SKIN_REGION_SCALE = 2.6;  // pixels per model unit

SkinPoint BackOfHandToSkin(Vec3 p)
{
    return {64.0 - SKIN_REGION_SCALE * p.x, 124.0 - (p.z + 6.0) * (120.0 / 52.0)};
}

SkinPoint PalmToSkin(Vec3 p)
{
    return {192.0 + SKIN_REGION_SCALE * p.x, 124.0 - (p.z + 6.0) * (120.0 / 52.0)};
}

SkinPoint TubeToSkin(int tube, double eighths, double along)
{
    const double left = tube < FINGER_COUNT ? 42.0 * tube : 210.0;
    const double width = tube < FINGER_COUNT ? 42.0 : 46.0;
    return {left + 2.0 + (width - 4.0) * eighths / 8.0, 130.0 + 124.0 * along};
}

// --- construction helpers -------------------------------------------------

namespace {

struct Station {
    Vec3 center;
    Vec3 axisX;  // ring's outer side
    Vec3 axisY;  // ring's back
    double radius = 1.0;
    int joint = 0;
    double knuckle = 0.0;  // how far the back of a joint ring bulges, of the radius
};

struct Builder {
    HandMesh mesh;

    int AddVertex(Vec3 p, int joint)
    {
        mesh.vertices.push_back({p, joint});
        return static_cast<int>(mesh.vertices.size()) - 1;
    }

    void AddTriangle(int a, int b, int c, const SkinPoint uv[3])
    {
        HandTriangle tri;
        tri.vertices[0] = a;
        tri.vertices[1] = b;
        tri.vertices[2] = c;
        for (int k = 0; k < 3; ++k) {
            tri.s[k] = uv[k].x / SKIN_SIZE;
            tri.t[k] = uv[k].y / SKIN_SIZE;
        }
        mesh.triangles.push_back(tri);
    }

    // A triangle of the palm slab, painted from the back or palm projection
    // by the side it faces.
    void AddPalmTriangle(int a, int b, int c)
    {
        const Vec3 pa = mesh.vertices[a].position;
        const Vec3 pb = mesh.vertices[b].position;
        const Vec3 pc = mesh.vertices[c].position;
        const bool back = Cross(pb - pa, pc - pa).y >= 0.0;
        SkinPoint uv[3];
        const Vec3 p[3] = {pa, pb, pc};
        for (int k = 0; k < 3; ++k)
            uv[k] = back ? BackOfHandToSkin(p[k]) : PalmToSkin(p[k]);
        AddTriangle(a, b, c, uv);
    }

    void AddPalmQuad(int a0, int a1, int b1, int b0)
    {
        AddPalmTriangle(a0, a1, b1);
        AddPalmTriangle(a0, b1, b0);
    }

    // Joins two closed loops of a tube, ring b ahead of ring a, with loop
    // vertex counts that may differ. uvA/uvB give each loop position's
    // texture point with the position index running from 0 to the count
    // (the count itself is the seam's far side).
    template <typename UvA, typename UvB>
    void Stitch(const std::vector<int>& a, const std::vector<int>& b, UvA uvA, UvB uvB)
    {
        const int n = static_cast<int>(a.size());
        const int m = static_cast<int>(b.size());
        int i = 0;
        int j = 0;
        while (i < n || j < m) {
            // Advance the loop whose next vertex comes first around the tube.
            const bool advanceA = j == m || (i < n && (i + 1) * m <= (j + 1) * n);
            if (advanceA) {
                const SkinPoint uv[3] = {uvA(i), uvA(i + 1), uvB(j)};
                AddTriangle(a[i], a[(i + 1) % n], b[j % m], uv);
                ++i;
            } else {
                const SkinPoint uv[3] = {uvA(i), uvB(j + 1), uvB(j)};
                AddTriangle(a[i % n], b[(j + 1) % m], b[j], uv);
                ++j;
            }
        }
    }
};

// A finger's cross-section: a little wider than thick, flatter on the palm
// side. The first ring of a finger is narrower so that neighbouring fingers'
// first rings never cross.
Vec3 RingPoint(const Station& s, int k, bool first)
{
    const double c = RingCos(k);
    const double sn = RingSin(k);
    const double across = (first ? 0.85 : 0.95) * s.radius * c;
    double up = (sn > 0.0 ? 0.85 : 0.8) * s.radius * sn;
    // A knuckle rises on the back of the joint, most over its middle.
    if (sn > 0.0)
        up += s.knuckle * s.radius * sn * sn * sn;
    return s.center + s.axisX * across + s.axisY * up;
}

std::vector<double> StationPlaces(const std::vector<Station>& stations, Vec3 tip)
{
    std::vector<double> distance(stations.size() + 1, 0.0);
    for (std::size_t i = 1; i <= stations.size(); ++i) {
        const Vec3 next = i < stations.size() ? stations[i].center : tip;
        const Vec3 d = next - stations[i - 1].center;
        distance[i] = distance[i - 1] + ExactSqrt(Dot(d, d));
    }
    for (double& place : distance)
        place /= distance.back();
    return distance;
}

struct FingerLayout {
    std::vector<Station> stations;  // the first is the base ring
    Vec3 tip;
    int tipJoint = 0;
};

// Rings of one finger or the thumb, in the rest pose: one at each joint (it
// belongs to the joint, so bending stretches the strip before it), two between
// joints, and a smaller one before the rounded tip.
FingerLayout LayoutFinger(int finger, const std::vector<Frame>& rest)
{
    const FingerShape shape = FingerOf(finger);
    FingerLayout layout;
    const double radii[3] = {shape.radius, shape.radius * 0.88, shape.radius * 0.79};
    for (int segment = 0; segment < shape.jointCount; ++segment) {
        const int joint = shape.baseJoint + segment;
        const Frame& f = rest[joint];
        const Vec3 end =
            segment + 1 < shape.jointCount ? rest[joint + 1].origin : ApplyFrame(f, {0.0, 0.0, shape.tipLength});
        const double r = radii[segment];
        auto station = [&](double along, double radius, double knuckle = 0.0) {
            layout.stations.push_back({Lerp(f.origin, end, along), f.axisX, f.axisY, radius, joint, knuckle});
        };
        if (finger == THUMB && segment == 0) {
            // The metacarpal lies inside the palm; its ring leaves the palm's side.
            station(0.72, r);
            continue;
        }
        const bool last = segment + 1 == shape.jointCount;
        // The joint ring with its knuckle and one close before the next
        // joint, which keeps the bend's stretch to a short strip; between
        // them the segment is straight. The last segment rounds off into
        // the tip.
        station(0.0, segment == 0 ? r : r * 1.06, segment == 0 ? 0.12 : 0.1);
        if (last) {
            station(0.5, r * 0.98);
            station(0.86, r * 0.74);
        } else {
            station(0.86, r * 0.98);
        }
    }
    const int last = shape.baseJoint + shape.jointCount - 1;
    layout.tip = ApplyFrame(rest[last], {0.0, -0.15 * radii[2], shape.tipLength});
    layout.tipJoint = last;
    return layout;
}

// The points of a palm ring position: the wrist's rounded outline blended
// toward the knuckle rim, thicker in the middle of the palm.
Vec3 PalmPoint(Vec3 rim, int column, double along)
{
    const bool side = column == 0 || column == PALM_SIDE_COLUMN;
    const bool top = column > 0 && column < PALM_SIDE_COLUMN;
    const double halfWidth = 14.5;
    const double wx = rim.x * 0.82;
    const double ratio = wx / halfWidth;
    const double height = side ? 0.0 : 6.0 * (1.0 - 0.45 * ratio * ratio);
    const Vec3 wrist{wx, top ? height : -height, 0.0};
    Vec3 p = Lerp(wrist, rim, along);
    const double bump = ExactSin(PI * along);
    if (top)
        p.y += 1.5 * bump;
    else if (!side)
        p.y -= 3.0 * bump;
    else
        p.x += (rim.x > 0.0 ? 1.0 : -1.0) * 0.8 * bump;
    // The ball of the thumb swells the palm side next to the thumb: under
    // the index finger and a little beyond.
    const int thenarFrom = PALM_COLUMNS - RIM_SPAN - 2;
    const bool thenar = (column >= thenarFrom || column == 0) && along > 0.1 && along < 0.7;
    if (thenar)
        p.y -= 1.6 * ExactSin(PI * (along - 0.1) / 0.6) * (column == 0 ? 0.5 : 1.0);
    return p;
}

int PalmJoint(int column, int ring)
{
    if (ring == 0)
        return WRIST;
    if (column == 0)
        return INDEX0;
    if (column == PALM_SIDE_COLUMN)
        return LITTLE0;
    const int slot =
        column < PALM_SIDE_COLUMN ? (column - 1) / RIM_SPAN : 3 - (column - PALM_SIDE_COLUMN - 1) / RIM_SPAN;
    const int metacarpals[4] = {INDEX0, MIDDLE0, RING0, LITTLE0};
    return metacarpals[slot];
}

// The thumb's strip starts at the hole in the palm, a little before its
// first ring.
double StripPlace(int finger, double place)
{
    return finger == THUMB ? 0.08 + 0.92 * place : place;
}

}  // namespace

std::vector<double> FingerRingPlaces(int finger)
{
    const FingerLayout layout = LayoutFinger(finger, RestFrames());
    const std::vector<double> places = StationPlaces(layout.stations, layout.tip);
    std::vector<double> joints;
    for (std::size_t i = 1; i < layout.stations.size(); ++i)
        if (layout.stations[i].joint != layout.stations[i - 1].joint)
            joints.push_back(StripPlace(finger, places[i]));
    return joints;
}

double DistalStart(int finger)
{
    return FingerRingPlaces(finger).back();
}

HandMesh BuildHandMesh()
{
    const std::vector<Frame> rest = RestFrames();
    Builder b;

    // Finger tubes; their first rings make the palm's front rim.
    std::vector<std::vector<int>> fingerRings[FINGER_COUNT];
    FingerLayout layouts[FINGER_COUNT];
    for (int finger = 0; finger < FINGER_COUNT; ++finger) {
        layouts[finger] = LayoutFinger(finger, rest);
        const FingerLayout& layout = layouts[finger];
        for (std::size_t i = 0; i < layout.stations.size(); ++i) {
            fingerRings[finger].emplace_back();
            for (int k = 0; k < RING; ++k)
                fingerRings[finger][i].push_back(
                    b.AddVertex(RingPoint(layout.stations[i], k, i == 0 && finger != THUMB), layout.stations[i].joint));
        }
    }

    // Palm rings, the last of them joined to the rim made of finger vertices.
    std::vector<int> rim;
    rim.push_back(fingerRings[INDEX_FINGER][0][0]);
    for (int f = INDEX_FINGER; f <= LITTLE_FINGER; ++f)
        for (int k = 1; k <= RIM_SPAN; ++k)
            rim.push_back(fingerRings[f][0][k]);
    rim.push_back(fingerRings[LITTLE_FINGER][0][2 * QUARTER]);
    for (int f = LITTLE_FINGER; f >= INDEX_FINGER; --f)
        for (int k = 2 * QUARTER + 1; k < RING; ++k)
            rim.push_back(fingerRings[f][0][k]);

    // The thumb leaves through the hole around palm ring 2's thumb-side
    // vertex (column 0): its border is columns -2 to 2 of rings 1 to 3, so
    // ring 2's columns -1 to 1 are left out.
    const int holeRing = 2;
    auto column = [](int c) { return (c + PALM_COLUMNS) % PALM_COLUMNS; };
    auto inHoleColumns = [&](int c, int half) { return c <= half || c >= PALM_COLUMNS - half; };
    std::vector<int> palm[PALM_RINGS + 1];
    for (int ring = 0; ring < PALM_RINGS; ++ring) {
        const double along = static_cast<double>(ring) / PALM_RINGS;
        for (int c = 0; c < PALM_COLUMNS; ++c) {
            if (ring == holeRing && inHoleColumns(c, 1)) {
                palm[ring].push_back(-1);
                continue;
            }
            const Vec3 p = PalmPoint(b.mesh.vertices[rim[c]].position, c, along);
            const bool aroundHole = ring >= holeRing - 1 && ring <= holeRing + 1 && inHoleColumns(c, 2);
            palm[ring].push_back(b.AddVertex(p, aroundHole ? THUMB0 : PalmJoint(c, ring)));
        }
    }
    palm[PALM_RINGS] = rim;
    for (int ring = 0; ring < PALM_RINGS; ++ring)
        for (int c = 0; c < PALM_COLUMNS; ++c) {
            const int next = (c + 1) % PALM_COLUMNS;
            const bool inHole = (ring == holeRing - 1 || ring == holeRing) && (c <= 1 || c >= PALM_COLUMNS - 2);
            if (!inHole)
                b.AddPalmQuad(palm[ring][c], palm[ring][next], palm[ring + 1][next], palm[ring + 1][c]);
        }

    // Webs between neighbouring fingers.
    for (int f = INDEX_FINGER; f < LITTLE_FINGER; ++f) {
        const std::vector<int>& a = fingerRings[f][0];
        const std::vector<int>& n = fingerRings[f + 1][0];
        const int side = 2 * QUARTER;
        b.AddPalmTriangle(a[side], a[side - 1], n[1]);
        b.AddPalmTriangle(a[side], n[1], n[0]);
        b.AddPalmTriangle(a[side], n[0], n[RING - 1]);
        b.AddPalmTriangle(a[side], n[RING - 1], a[side + 1]);
    }

    // Finger and thumb tubes, each strip unrolled onto its own texture column.
    // A tube's ring of `count` vertices on its texture column at `along`:
    // vertex k lies k / count of the way round.
    auto ringUv = [](int tube, int count, double along) {
        return [=](double k) { return TubeToSkin(tube, 8.0 * k / count, along); };
    };
    for (int finger = 0; finger < FINGER_COUNT; ++finger) {
        const FingerLayout& layout = layouts[finger];
        const std::vector<double> places = StationPlaces(layout.stations, layout.tip);
        std::vector<std::vector<int>> rings;
        std::vector<double> ringPlaces;
        if (finger == THUMB) {
            // The hole's border, in the order of the thumb ring's directions.
            const int below = holeRing - 1, above = holeRing + 1;
            rings.push_back({palm[below][0], palm[below][1], palm[below][2], palm[holeRing][2], palm[above][2],
                             palm[above][1], palm[above][0], palm[above][column(-1)], palm[above][column(-2)],
                             palm[holeRing][column(-2)], palm[below][column(-2)], palm[below][column(-1)]});
            ringPlaces.push_back(0.0);
        }
        for (std::size_t i = 0; i < layout.stations.size(); ++i) {
            rings.push_back(fingerRings[finger][i]);
            ringPlaces.push_back(StripPlace(finger, places[i]));
        }
        for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
            b.Stitch(rings[i], rings[i + 1], ringUv(finger, int(rings[i].size()), ringPlaces[i]),
                     ringUv(finger, int(rings[i + 1].size()), ringPlaces[i + 1]));
        }
        const int apex = b.AddVertex(layout.tip, layout.tipJoint);
        const std::vector<int>& last = rings.back();
        const auto lastUv = ringUv(finger, RING, ringPlaces[rings.size() - 1]);
        const auto tipUv = ringUv(finger, RING, 1.0);
        for (int k = 0; k < RING; ++k) {
            const SkinPoint uv[3] = {lastUv(k), lastUv(k + 1), tipUv(k + 0.5)};
            b.AddTriangle(last[k], last[(k + 1) % RING], apex, uv);
        }
    }

    // The forearm narrows behind the wrist and closes in a rounded end.
    std::vector<int> armRings[ARM_RINGS];
    for (int a = 0; a < ARM_RINGS; ++a)
        for (int c = 0; c < ARM_COLUMNS[a]; ++c) {
            const double angle = 2.0 * PI * c / ARM_COLUMNS[a];
            const Vec3 p{ARM_RADII[a].x * ExactCos(angle), ARM_RADII[a].y * ExactSin(angle), ARM_RADII[a].z};
            armRings[a].push_back(b.AddVertex(p, ARM));
        }
    auto armUv = [&](int count, double along) { return ringUv(FINGER_COUNT, count, along); };
    const double armPlace[ARM_RINGS] = {0.25, 0.65, 0.85, 0.93, 0.97};
    b.Stitch(armRings[0], palm[0], armUv(ARM_COLUMNS[0], armPlace[0]), armUv(PALM_COLUMNS, 0.0));
    for (int a = 1; a < ARM_RINGS; ++a)
        b.Stitch(armRings[a], armRings[a - 1], armUv(ARM_COLUMNS[a], armPlace[a]),
                 armUv(ARM_COLUMNS[a - 1], armPlace[a - 1]));
    const int armEnd = b.AddVertex({0.0, 0.0, ARM_END}, ARM);
    const int endColumns = ARM_COLUMNS[ARM_RINGS - 1];
    const std::vector<int>& endRing = armRings[ARM_RINGS - 1];
    const auto endUv = armUv(endColumns, armPlace[ARM_RINGS - 1]);
    const auto capUv = armUv(endColumns, 1.0);
    for (int c = 0; c < endColumns; ++c) {
        const SkinPoint uv[3] = {capUv(c + 0.5), endUv(c + 1), endUv(c)};
        b.AddTriangle(armEnd, endRing[(c + 1) % endColumns], endRing[c], uv);
    }

    // Smooth normals: every corner takes its vertex's area-weighted normal.
    std::vector<Vec3> smooth(b.mesh.vertices.size());
    for (const HandTriangle& tri : b.mesh.triangles) {
        const Vec3 p0 = b.mesh.vertices[tri.vertices[0]].position;
        const Vec3 face =
            Cross(b.mesh.vertices[tri.vertices[1]].position - p0, b.mesh.vertices[tri.vertices[2]].position - p0);
        for (int k = 0; k < 3; ++k)
            smooth[tri.vertices[k]] = smooth[tri.vertices[k]] + face;
    }
    for (HandTriangle& tri : b.mesh.triangles)
        for (int k = 0; k < 3; ++k)
            tri.normals[k] = Normalize(smooth[tri.vertices[k]]);
    return b.mesh;
}
