// Driving a loaded module as a host does, for the tests of the module as a
// library (on Linux and as the Windows DLL): its staged setup, a frame drawn
// into the current context and read back, and what the identity queries
// must answer.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/headless_gl.h"
#include "kit/module_api.h"

// Engine info, the font, and setup in its five stages: the fifth call is
// the first to report it done.
inline void SetUpInStages(const ModuleApi& module)
{
    const uint8_t font[384] = {};
    module.SetEngineInfo(0, 0, 0, 0, 0, module.library, 0, 0, 0);
    module.SetModuleFont(font);
    for (int call = 1; call <= 4; ++call)
        ASSERT_FALSE(module.SetupStuff()) << "call " << call;
    ASSERT_TRUE(module.SetupStuff());
}

// One frame as a host draws it into the current width × height context, read
// back as RGBA rows, bottom row first.
inline std::vector<uint8_t> DrawHostFrame(const ModuleApi& module, double seconds, int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.6, 0.6, -0.4, 0.4, 0.5, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    module.UpdateStuff(seconds);
    module.DrawStuff();
    glFinish();
    return ReadFramePixels(width, height);
}

// The pixels brighter than the cleared background.
inline size_t CountLitPixels(const std::vector<uint8_t>& rgba)
{
    size_t lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 24;
    return lit;
}

inline void ExpectIdentityAnswers(const ModuleApi& module)
{
    char name[64];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(module.GetModuleName(name), 28);
    EXPECT_STREQ(name, "Knucklebrawl 3D Screensaver");
    char code[16];
    std::memset(code, 'x', sizeof code);
    EXPECT_EQ(module.GetRegistryPath(code), 6);
    EXPECT_STREQ(code, "KBRWL");
    EXPECT_EQ(module.GetModuleVersion(), 1.0f);
    EXPECT_EQ(module.GetModuleType(), 0);
    EXPECT_EQ(module.GetModuleFlags(), 5);
    EXPECT_FALSE(module.HandleInteractiveStuff());
    EXPECT_TRUE(module.UpdateStuff(0.5));
}
