// Feeds arbitrary bytes to the MS3D reader. Whatever it accepts is prepared
// as the crowd prepares it (skeleton, then one hand instance), and every
// group small enough is also welded by the plain linear search, which must
// give exactly the instance's indices and vertices. Memory faults, undefined
// behaviour and a mismatch all stop the run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/model_instance.h"
#include "model/skeleton.h"
#include "tests/support/linear_weld.h"

namespace {

// Beyond this the linear weld's quadratic cost slows the search down.
constexpr uint16_t LINEAR_CHECK_TRIANGLES = 256;

void CheckAgainstLinearWeld(const Model& model, uint16_t groupIndex, const MeshGroup& built)
{
    MeshGroup linear = LinearWeld(model, model.groups[groupIndex]);
    const size_t corners = 3 * size_t(linear.triangleCount);
    if (linear.vertexCount != built.vertexCount ||
        std::memcmp(linear.indices, built.indices, corners * sizeof(uint16_t)) != 0)
        std::abort();
    for (uint16_t i = 0; i < linear.vertexCount; ++i)
        if (std::memcmp(reinterpret_cast<const uint8_t*>(&linear.vertices[i]) + 2,
                        reinterpret_cast<const uint8_t*>(&built.vertices[i]) + 2, sizeof(MeshVertex) - 2) != 0)
            std::abort();
    ReleaseMeshGroup(linear);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Model model;
    const char* error = nullptr;
    if (!ReadModelFromBytes(model, data, size, &error)) {
        // A refused file leaves nothing behind and always says why.
        if (!error || model.vertices.Data() || model.triangles.Data() || model.groups.Data() ||
            model.materials.Data() || model.joints.Data())
            std::abort();
        return 0;
    }
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    if (!skeleton.IsUsable())
        std::abort();
    for (int32_t i = 0; i < skeleton.joints.Size(); ++i)
        if (skeleton.joints[i].parent < -1 || skeleton.joints[i].parent >= skeleton.joints.Size())
            std::abort();

    // Texture name 0 is never deleted, so releasing needs no OpenGL.
    const std::vector<uint32_t> noTextures(model.materials.Size(), 0);
    ModelInstance instance;
    instance.BuildInstance(skeleton, model, noTextures.data());
    if (instance.IsUsable())
        for (uint16_t g = 0; g < instance.groups.Size(); ++g)
            if (model.groups[g].triangleIndices.Size() <= LINEAR_CHECK_TRIANGLES)
                CheckAgainstLinearWeld(model, g, instance.groups[g]);
    instance.Release();
    skeleton.Release();
    model.Release();
    return 0;
}
