// Choosing the skinning kernel: the fastest this machine runs, decided once.
#include "animation/skinning.h"

#include <cstring>

#include "animation/skinning_kernels.h"

#if KB_X86_SKINNING
#include <cpuid.h>
#endif

namespace {

#if KB_X86_SKINNING
// AVX2 needs the processor to have it and the system to save the upper
// halves of the vector registers on a task switch (XCR0 bits 1 and 2).
bool MachineRunsAvx2()
{
    unsigned a, b, c, d;
    constexpr unsigned OSXSAVE = 1u << 27, AVX = 1u << 28, AVX2 = 1u << 5;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & (OSXSAVE | AVX)) != (OSXSAVE | AVX))
        return false;
    unsigned xcr0, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    constexpr unsigned SSE_AND_AVX_STATE = 0x6;
    if ((xcr0 & SSE_AND_AVX_STATE) != SSE_AND_AVX_STATE)
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & AVX2) != 0;
}
#endif

const SkinningPasses& ChosenPasses()
{
    static const SkinningPasses& chosen = *SkinningPassesOf(SupportedSkinningKernels().back());
    return chosen;
}

}  // namespace

const SkinningPasses* SkinningPassesOf(SkinningKernel kernel)
{
    switch (kernel) {
    case SkinningKernel::Portable: return &PORTABLE_SKINNING;
#if KB_X86_SKINNING
    case SkinningKernel::Sse2: return &SSE2_SKINNING;
    case SkinningKernel::Avx2: {
        static const bool avx2 = MachineRunsAvx2();
        return avx2 ? &AVX2_SKINNING : nullptr;
    }
#endif
    default: return nullptr;
    }
}

std::vector<SkinningKernel> SupportedSkinningKernels()
{
    std::vector<SkinningKernel> kernels;
    for (SkinningKernel kernel : {SkinningKernel::Portable, SkinningKernel::Sse2, SkinningKernel::Avx2})
        if (SkinningPassesOf(kernel))
            kernels.push_back(kernel);
    return kernels;
}

const char* SkinningKernelName(SkinningKernel kernel)
{
    switch (kernel) {
    case SkinningKernel::Portable: return "Portable";
    case SkinningKernel::Sse2: return "Sse2";
    case SkinningKernel::Avx2: return "Avx2";
    }
    return "Unknown";
}

void CaptureSkinningMatrices(SkinningMatrices& out, const ModelInstance& instance)
{
    const int32_t movable = instance.poses.Size() < SKINNABLE_JOINTS ? instance.poses.Size() : SKINNABLE_JOINTS;
    for (int32_t j = 0; j < movable; ++j)
        std::memcpy(out.joint[j], instance.poses[j].absoluteMatrix.m, sizeof out.joint[j]);
}

void UnskinVertices(ModelInstance& instance)
{
    ChosenPasses().unskin(instance);
}

void SkinVertices(ModelInstance& instance)
{
    ChosenPasses().skin(instance);
}

void ReskinVertices(ModelInstance& instance, const SkinningMatrices& skinnedWith)
{
    ChosenPasses().reskin(instance, skinnedWith);
}
