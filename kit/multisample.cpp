#include "kit/multisample.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace {

// The framebuffer-object functions, found once per process: every context a
// program makes is of the same kind.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
};

FramebufferFunctions Gl;

template <typename Function>
bool Find(Function* function, const char* name)
{
    *function = reinterpret_cast<Function>(FindGlFunction(name));
    return *function != nullptr;
}

// Framebuffer objects with multisampled renderbuffers and blits are OpenGL
// 3.0, or one extension before it; a function found by name is no proof
// that the context has it.
bool ContextOffersFramebuffers()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool three = version && version[0] >= '3' && version[0] <= '9' && version[1] == '.';
    const bool extension = extensions && std::strstr(extensions, "GL_ARB_framebuffer_object");
    return (three || extension) && Find(&Gl.GenFramebuffers, "glGenFramebuffers") &&
        Find(&Gl.DeleteFramebuffers, "glDeleteFramebuffers") && Find(&Gl.BindFramebuffer, "glBindFramebuffer") &&
        Find(&Gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
        Find(&Gl.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
        Find(&Gl.GenRenderbuffers, "glGenRenderbuffers") && Find(&Gl.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
        Find(&Gl.BindRenderbuffer, "glBindRenderbuffer") &&
        Find(&Gl.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample") &&
        Find(&Gl.BlitFramebuffer, "glBlitFramebuffer");
}

void ReleaseBuffers(Multisample* multisample)
{
    if (multisample->framebuffer)
        Gl.DeleteFramebuffers(1, &multisample->framebuffer);
    const GLuint renderbuffers[] = {multisample->colour, multisample->depth};
    if (multisample->colour)
        Gl.DeleteRenderbuffers(2, renderbuffers);
    multisample->framebuffer = multisample->colour = multisample->depth = 0;
}

bool MakeBuffers(Multisample* multisample)
{
    Gl.GenFramebuffers(1, &multisample->framebuffer);
    GLuint renderbuffers[2] = {};
    Gl.GenRenderbuffers(2, renderbuffers);
    multisample->colour = renderbuffers[0];
    multisample->depth = renderbuffers[1];
    const struct {
        GLuint renderbuffer;
        GLenum format, attachment;
    } buffers[] = {{multisample->colour, GL_RGBA8, GL_COLOR_ATTACHMENT0},
                   {multisample->depth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT}};
    Gl.BindFramebuffer(GL_FRAMEBUFFER, multisample->framebuffer);
    for (const auto& buffer : buffers) {
        Gl.BindRenderbuffer(GL_RENDERBUFFER, buffer.renderbuffer);
        Gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, multisample->samples, buffer.format, multisample->width,
                                          multisample->height);
        Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, buffer.attachment, GL_RENDERBUFFER, buffer.renderbuffer);
    }
    Gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    while (glGetError() != GL_NO_ERROR) {}
    if (!complete)
        ReleaseBuffers(multisample);
    return complete;
}

bool Contains(const char* text, const char* part)
{
    return text && std::strstr(text, part);
}

}  // namespace

bool SoftwareRenderer()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return Contains(renderer, "llvmpipe") || Contains(renderer, "softpipe") || Contains(renderer, "SwiftShader") ||
        Contains(renderer, "Software Rasterizer") || Contains(renderer, "GDI Generic");
}

bool WantsAntialias(const RunDescription& run, bool live)
{
    return run.antialias.value_or(!live || !SoftwareRenderer());
}

bool CreateMultisample(Multisample* multisample, int width, int height, int samples)
{
    *multisample = Multisample{};
    if (!ContextOffersFramebuffers())
        return false;
    multisample->samples = samples;
    ResizeMultisample(multisample, width, height);
    return multisample->samples != 0;
}

void ResizeMultisample(Multisample* multisample, int width, int height)
{
    ReleaseBuffers(multisample);
    multisample->width = width > 0 ? width : 1;
    multisample->height = height > 0 ? height : 1;
    if (!MakeBuffers(multisample))
        *multisample = Multisample{};
}

void BeginMultisampledFrame(const Multisample& multisample)
{
    Gl.BindFramebuffer(GL_FRAMEBUFFER, multisample.framebuffer);
}

void ResolveMultisampledFrame(const Multisample& multisample)
{
    Gl.BindFramebuffer(GL_READ_FRAMEBUFFER, multisample.framebuffer);
    Gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    Gl.BlitFramebuffer(0, 0, multisample.width, multisample.height, 0, 0, multisample.width, multisample.height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void DestroyMultisample(Multisample* multisample)
{
    if (multisample->samples)
        ReleaseBuffers(multisample);
    *multisample = Multisample{};
}
