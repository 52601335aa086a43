#include "ms3d_writer.h"

#include "byte_writer.h"
#include "hand_animation.h"
#include "hand_skeleton.h"

// The game places a hand by its origin, and partners meet with their origins
// 0.625 of their two sizes apart: 50 model units from each origin to the
// plane between them. The open hand reaches 81 units from the wrist, so the
// file puts the wrist this far behind the origin and every throw stays on
// its own side; the generator itself works with the wrist at the origin.
static constexpr double WRIST_SETBACK = 34.0;

static Vec3 FromWrist(Vec3 p)
{
    return {p.x, p.y, p.z - WRIST_SETBACK};
}

static void WriteVector(ByteWriter& out, Vec3 v)
{
    out.F32(Quantize(v.x));
    out.F32(Quantize(v.y));
    out.F32(Quantize(v.z));
}

static void WriteColour(ByteWriter& out, float r, float g, float b)
{
    out.F32(r);
    out.F32(g);
    out.F32(b);
    out.F32(1.0f);
}

std::vector<std::uint8_t> WriteHandModel(const HandMesh& mesh)
{
    ByteWriter out;
    out.FixedText("MS3D000000", 10);
    out.I32(4);

    std::vector<int> uses(mesh.vertices.size(), 0);
    for (const HandTriangle& tri : mesh.triangles)
        for (int v : tri.vertices)
            ++uses[v];
    out.U16(static_cast<std::uint16_t>(mesh.vertices.size()));
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        out.U8(0);
        WriteVector(out, FromWrist(mesh.vertices[i].position));
        out.U8(static_cast<std::uint8_t>(mesh.vertices[i].joint));
        out.U8(static_cast<std::uint8_t>(uses[i] < 255 ? uses[i] : 255));
    }

    out.U16(static_cast<std::uint16_t>(mesh.triangles.size()));
    for (const HandTriangle& tri : mesh.triangles) {
        out.U16(0);
        for (int v : tri.vertices)
            out.U16(static_cast<std::uint16_t>(v));
        for (const Vec3& n : tri.normals)
            WriteVector(out, n);
        for (double s : tri.s)
            out.F32(Quantize(s));
        for (double t : tri.t)
            out.F32(Quantize(t));
        out.U8(1);  // smoothing group: one smooth surface
        out.U8(0);  // group
    }

    out.U16(1);
    out.U8(0);
    out.FixedText("hand", 32);
    out.U16(static_cast<std::uint16_t>(mesh.triangles.size()));
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i)
        out.U16(static_cast<std::uint16_t>(i));
    out.U8(0);  // material 0

    out.U16(1);
    out.FixedText("Material01", 32);
    WriteColour(out, 0.2f, 0.2f, 0.2f);
    WriteColour(out, 0.8f, 0.8f, 0.8f);
    WriteColour(out, 0.0f, 0.0f, 0.0f);
    WriteColour(out, 0.0f, 0.0f, 0.0f);
    out.F32(0.0f);  // shininess
    out.F32(1.0f);  // transparency: opaque
    out.U8(0);      // mode
    out.FixedText("skin.bmp", 128);
    out.FixedText("", 128);

    out.F32(FRAMES_PER_SECOND);
    out.F32(1.0f);  // current time
    out.I32(TOTAL_FRAMES);

    const std::vector<HandPose> poses = AnimationKeys();
    const std::vector<JointDescription>& joints = HandJoints();
    out.U16(static_cast<std::uint16_t>(joints.size()));
    for (std::size_t j = 0; j < joints.size(); ++j) {
        out.U8(0);
        out.FixedText(joints[j].name, 32);
        out.FixedText(joints[j].parent < 0 ? "" : joints[joints[j].parent].name, 32);
        // Rest angles are written as given: the thumb's exact lean matters.
        out.F32(static_cast<float>(joints[j].restRotation.x));
        out.F32(static_cast<float>(joints[j].restRotation.y));
        out.F32(static_cast<float>(joints[j].restRotation.z));
        WriteVector(out, joints[j].parent < 0 ? FromWrist(joints[j].restTranslation) : joints[j].restTranslation);
        out.U16(TOTAL_FRAMES);
        out.U16(TOTAL_FRAMES);
        // Frame f sits at f / fps seconds, the first frame at one frame's time.
        for (int frame = 1; frame <= TOTAL_FRAMES; ++frame) {
            out.F32(static_cast<float>(frame / static_cast<double>(FRAMES_PER_SECOND)));
            WriteVector(out, poses[frame - 1].rotation[j] * (PI / 180.0));
        }
        for (int frame = 1; frame <= TOTAL_FRAMES; ++frame) {
            out.F32(static_cast<float>(frame / static_cast<double>(FRAMES_PER_SECOND)));
            WriteVector(out, poses[frame - 1].translation[j]);
        }
    }

    // The trailer after the joints: sub-version 1, no group, material or
    // joint comments, no model comment.
    out.I32(1);
    out.I32(0);
    out.I32(0);
    out.I32(0);
    out.I32(0);
    return out.bytes;
}
