// What the skinning kernels share: which processors get the x86 kernels,
// the kernels' pass tables and the walk over the buffer that feeds a
// kernel's lanes. Only the kernel files and animation/skinning.cpp include it.
//
// The AVX2 kernel's file is compiled for AVX2 while everything else is not,
// so the walk is a template that each kernel instantiates with a type of its
// own file's unnamed namespace: the copies have internal linkage and the
// linker can never hand an AVX2 copy to a caller on another processor. For
// the same reason the walk calls no inline function of another header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "animation/skinning.h"
#include "model/model_instance.h"

// The one place that decides which processors build the SSE2 and AVX2
// kernels; every other processor has the portable kernel alone.
#if defined(__x86_64__) || defined(__i386__)
#define KB_X86_SKINNING 1
#else
#define KB_X86_SKINNING 0
#endif

extern const SkinningPasses PORTABLE_SKINNING;
extern const SkinningPasses SSE2_SKINNING;
extern const SkinningPasses AVX2_SKINNING;

enum class PassKind { Unskin, Skin, Reskin };

// Position and normal are 24 contiguous bytes of the packed record.
static_assert(offsetof(MeshVertex, normal) == offsetof(MeshVertex, position) + 3 * sizeof(float));
inline constexpr size_t POSITION_OFFSET = offsetof(MeshVertex, position);

// One pass over every vertex bound to a joint that moves vertices. A
// kernel transforms Kernel::LANES vertices of one joint at a time:
//
//   Kernel::Matrix                 a joint's matrix as the kernel reads it
//   Kernel::LoadMatrix(out, m)     from 16 doubles in column-major order
//   Kernel::Transform<PASS>(from, to, lanes)
//                                  loads every lane before it stores any, so
//                                  a vertex may fill several lanes
//
// Runs of one joint go through LANES at a time; the rest of a run waits for
// the next vertices of its joint, and vertices still waiting at the end
// repeat the first of them to fill the lanes.
template <typename Kernel, PassKind PASS>
void TransformVertices(ModelInstance& instance, const SkinningMatrices* skinnedWith)
{
    constexpr int32_t LANES = Kernel::LANES;
    const int32_t movable = instance.poses.Size() < SKINNABLE_JOINTS ? instance.poses.Size() : SKINNABLE_JOINTS;
    typename Kernel::Matrix from[SKINNABLE_JOINTS];
    typename Kernel::Matrix to[SKINNABLE_JOINTS];
    MeshVertex* waiting[SKINNABLE_JOINTS][LANES];
    int32_t waitingCount[SKINNABLE_JOINTS];
    for (int32_t j = 0; j < movable; ++j) {
        const double* current = instance.poses[j].absoluteMatrix.m;
        if (PASS == PassKind::Reskin) {
            Kernel::LoadMatrix(from[j], skinnedWith->joint[j]);
            Kernel::LoadMatrix(to[j], current);
        } else if (PASS == PassKind::Unskin) {
            Kernel::LoadMatrix(from[j], current);
        } else {
            Kernel::LoadMatrix(to[j], current);
        }
        waitingCount[j] = 0;
    }
    for (uint16_t g = 0; g < instance.groups.Size(); ++g) {
        MeshVertex* const vertices = instance.groups[g].vertices;
        const uint32_t count = instance.groups[g].vertexCount;
        uint32_t i = 0;
        while (i < count) {
            const int32_t joint = vertices[i].jointIndex;
            uint32_t end = i + 1;
            while (end < count && vertices[end].jointIndex == joint)
                ++end;
            if (joint < 0 || joint >= movable) {
                i = end;
                continue;
            }
            MeshVertex** const queue = waiting[joint];
            int32_t& queued = waitingCount[joint];
            while (queued > 0 && i < end) {
                queue[queued++] = &vertices[i++];
                if (queued == LANES) {
                    Kernel::template Transform<PASS>(from[joint], to[joint], queue);
                    queued = 0;
                }
            }
            for (; end - i >= uint32_t(LANES); i += LANES) {
                MeshVertex* lanes[LANES];
                for (int32_t k = 0; k < LANES; ++k)
                    lanes[k] = &vertices[i + uint32_t(k)];
                Kernel::template Transform<PASS>(from[joint], to[joint], lanes);
            }
            for (; i < end; ++i)
                queue[queued++] = &vertices[i];
        }
    }
    // A kernel of one lane never leaves a vertex waiting.
    if constexpr (LANES > 1) {
        for (int32_t j = 0; j < movable; ++j) {
            if (waitingCount[j] == 0)
                continue;
            for (int32_t k = waitingCount[j]; k < LANES; ++k)
                waiting[j][k] = waiting[j][0];
            Kernel::template Transform<PASS>(from[j], to[j], waiting[j]);
        }
    }
}

// The three passes of one kernel as its table holds them.
template <typename Kernel>
constexpr SkinningPasses PassesOfKernel()
{
    return {
        [](ModelInstance& instance) { TransformVertices<Kernel, PassKind::Unskin>(instance, nullptr); },
        [](ModelInstance& instance) { TransformVertices<Kernel, PassKind::Skin>(instance, nullptr); },
        [](ModelInstance& instance, const SkinningMatrices& skinnedWith) {
            TransformVertices<Kernel, PassKind::Reskin>(instance, &skinnedWith);
        },
    };
}
