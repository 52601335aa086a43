// ms3d-inspect FILE [--check]
//
// Prints a summary of an MS3D file as the module sees it: the sections, the
// joint tree, the animation, the welded vertex count of each group and what
// follows the last joint. The file is read by the module's own reader, which
// never looks past the end, so any input is safe. With --check nothing is
// printed for a sound file, and a malformed one gets one line on standard
// error and exit status 1. Bad usage exits with status 2.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/model_instance.h"
#include "model/skeleton.h"

namespace {

constexpr int EXIT_MALFORMED = 1;
constexpr int EXIT_USAGE = 2;

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// A fixed-size name field as printable text, whatever bytes it holds.
std::string Name(const char* field, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size && field[i] != 0; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        text += (c >= 32 && c < 127) ? char(c) : '?';
    }
    return text;
}

template <size_t N>
std::string Name(const char (&field)[N])
{
    return Name(field, N);
}

// The sections that commonly follow the joints: a sub-version, then
// comments on groups, materials and joints, then an optional model comment.
// Each comment is an index and a length-prefixed text. Bounds-checked.
struct Trailer {
    const uint8_t* data;
    size_t size;
    size_t offset = 0;

    bool Int(int32_t& out)
    {
        if (size - offset < 4)
            return false;
        std::memcpy(&out, data + offset, 4);
        offset += 4;
        return true;
    }

    bool SkipComments(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            int32_t index, length;
            if (!Int(index) || !Int(length) || length < 0 || size_t(length) > size - offset)
                return false;
            offset += size_t(length);
        }
        return true;
    }
};

void PrintTrailer(const uint8_t* data, size_t size)
{
    std::printf("after the last joint: %zu bytes\n", size);
    if (size == 0)
        return;
    Trailer trailer{data, size};
    int32_t subVersion, groups, materials, joints, hasModelComment;
    if (!trailer.Int(subVersion)) {
        std::printf("  (too short for a sub-version)\n");
        return;
    }
    std::printf("  comment sub-version %d\n", subVersion);
    if (!trailer.Int(groups) || groups < 0 || !trailer.SkipComments(groups)) {
        std::printf("  (group comments do not fit)\n");
        return;
    }
    if (!trailer.Int(materials) || materials < 0 || !trailer.SkipComments(materials)) {
        std::printf("  (material comments do not fit)\n");
        return;
    }
    if (!trailer.Int(joints) || joints < 0 || !trailer.SkipComments(joints)) {
        std::printf("  (joint comments do not fit)\n");
        return;
    }
    if (!trailer.Int(hasModelComment) || hasModelComment < 0 || !trailer.SkipComments(hasModelComment > 0 ? 1 : 0)) {
        std::printf("  (model comment does not fit)\n");
        return;
    }
    std::printf("  comments: %d on groups, %d on materials, %d on joints, model comment %s\n", groups, materials,
                joints, hasModelComment ? "yes" : "no");
    if (trailer.offset < size)
        std::printf("  %zu further bytes after the comments\n", size - trailer.offset);
}

// Joint structure faults that the module tolerates but that break the
// animation's assumption that parents come first. Null when sound.
std::string JointFault(const Model& model, const Skeleton& skeleton)
{
    for (int32_t i = 0; i < skeleton.joints.Size(); ++i) {
        const int32_t parent = skeleton.joints[i].parent;
        if (parent < 0 && model.joints[i].parentName[0] != 0)
            return "joint " + std::to_string(i) + " names a parent that does not exist: \"" +
                Name(model.joints[i].parentName) + "\"";
        if (parent >= i)
            return "joint " + std::to_string(i) + " names a parent that is not listed before it";
    }
    return "";
}

void PrintJointTree(const Model& model, const Skeleton& skeleton)
{
    const int32_t count = skeleton.joints.Size();
    // Children listed per parent, in joint order.
    std::vector<int32_t> firstChild(count, -1), nextSibling(count, -1), lastChild(count, -1);
    std::vector<int32_t> roots;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t parent = skeleton.joints[i].parent;
        if (parent < 0) {
            roots.push_back(i);
        } else if (lastChild[parent] < 0) {
            firstChild[parent] = lastChild[parent] = i;
        } else {
            nextSibling[lastChild[parent]] = i;
            lastChild[parent] = i;
        }
    }
    std::vector<bool> printed(count, false);
    auto print = [&](int32_t root) {
        std::vector<std::pair<int32_t, int>> stack{{root, 1}};
        while (!stack.empty()) {
            const auto [joint, depth] = stack.back();
            stack.pop_back();
            if (printed[joint])
                continue;
            printed[joint] = true;
            const ModelJoint& j = model.joints[joint];
            std::printf("%*s%d %s: %u rotation keys, %u translation keys\n", 2 * depth, "", joint, Name(j.name).c_str(),
                        j.rotationKeys.Size(), j.translationKeys.Size());
            std::vector<int32_t> children;
            for (int32_t c = firstChild[joint]; c >= 0; c = nextSibling[c])
                children.push_back(c);
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back({*c, depth + 1});
        }
    };
    for (int32_t root : roots)
        print(root);
    // Joints in a parent cycle hang from no root.
    for (int32_t i = 0; i < count; ++i)
        if (!printed[i]) {
            std::printf("  (not reachable from a root:)\n");
            print(i);
        }
}

int Usage()
{
    std::fprintf(stderr, "usage: ms3d-inspect FILE [--check]\n");
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (argv[i][0] == '-' || path)
            return Usage();
        else
            path = argv[i];
    }
    if (!path)
        return Usage();

    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "%s: cannot read the file\n", path);
        return EXIT_MALFORMED;
    }
    Model model;
    const char* error = nullptr;
    size_t end = 0;
    if (!ReadModelFromBytes(model, bytes.data(), bytes.size(), &error, &end)) {
        std::fprintf(stderr, "%s: %s\n", path, error);
        return EXIT_MALFORMED;
    }

    int32_t version = 0;
    std::memcpy(&version, bytes.data() + 10, 4);
    if (!check) {
        std::printf("file: %s (%zu bytes)\n", path, bytes.size());
        std::printf("version: %d\n", version);
        std::printf("vertices: %u\ntriangles: %u\n", model.vertices.Size(), model.triangles.Size());
        std::printf("groups: %u\n", model.groups.Size());
        for (uint16_t g = 0; g < model.groups.Size(); ++g)
            std::printf("  %u %s: %u triangles, material %d\n", g, Name(model.groups[g].name).c_str(),
                        model.groups[g].triangleIndices.Size(), model.groups[g].materialIndex);
        std::printf("materials: %u\n", model.materials.Size());
        for (uint16_t m = 0; m < model.materials.Size(); ++m)
            std::printf("  %u %s: mode %u, texture \"%s\"\n", m, Name(model.materials[m].name).c_str(),
                        model.materials[m].mode, Name(model.materials[m].texture).c_str());
        std::printf("animation: %g frames per second, %d frames, %g ms\n", double(model.framesPerSecond),
                    model.totalFrames, double(model.totalTimeMs));
    }

    // Prepared and welded exactly as the module does it for every hand.
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    std::string fault = JointFault(model, skeleton);
    if (!check) {
        std::printf("joints: %d\n", skeleton.joints.Size());
        PrintJointTree(model, skeleton);
        if (!fault.empty())
            std::printf("  warning: %s\n", fault.c_str());
    }
    std::string welding;
    std::string weldFault;
    size_t welded = 0;
    for (uint16_t g = 0; g < model.groups.Size(); ++g) {
        MeshGroup group;
        const char* weldError = BuildMeshGroup(group, model, g);
        if (weldError && weldFault.empty())
            weldFault = "group " + std::to_string(g) + ": " + weldError;
        welding += (g ? ", " : "") + std::to_string(group.vertexCount);
        welded += group.vertexCount;
        ReleaseMeshGroup(group);
    }
    if (fault.empty())
        fault = weldFault;
    if (!check) {
        std::printf("welded vertices: %zu (per group: %s)\n", welded, welding.c_str());
        PrintTrailer(bytes.data() + end, bytes.size() - end);
    }
    skeleton.Release();
    model.Release();
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", path, fault.c_str());
        return EXIT_MALFORMED;
    }
    return 0;
}
