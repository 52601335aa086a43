// The thirteen functions a host drives the module through: identity, staged
// setup, the frame, teardown and the settings dialog.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "contract/host_channel.h"
#include "contract/module_exports.h"
#include "crowd/crowd.h"
#include "crowd/game_events.h"
#include "platform/export.h"
#include "platform/platform.h"
#include "render/bitmap_texture.h"
#include "render/lighting.h"
#include "render/plasma.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "state/error_report.h"
#include "state/module_state.h"
#include "state/random.h"

namespace {

// The array's size counts the terminator: 27 characters and a zero make 28 bytes.
constexpr char MODULE_NAME[] = "Knucklebrawl 3D Screensaver";
constexpr int32_t PLASMA_TEXELS = 32;

// What each SetupStuff call runs, in this order; a stage that cannot finish
// stays to run again.
enum SetupStageId : int32_t {
    SETUP_STATE_STAGE = 0,  // settings, random seed, OpenGL state, light
    SETUP_SHARED_TEXTURE_STAGE,
    SETUP_CROWD_STAGE,
    SETUP_PLASMA_STAGE,
    SETUP_DONE_STAGE,
};

// Kept between calls, since each SetupStuff call runs one stage and then returns to the host.
SetupStageId SetupStage = SETUP_STATE_STAGE;
bool SetupDone = false;
Crowd* TheCrowd = nullptr;
PlasmaTexture Plasma;
uint32_t FontBlock[MODULE_FONT_BLOCK_BYTES / sizeof(uint32_t)];
static_assert(sizeof FontBlock == MODULE_FONT_BLOCK_BYTES);

// A setting the host did not give leaves the stored value untouched.
void ApplyOverride(const SettingOverride& setting, int32_t* value)
{
    if (setting.given)
        *value = setting.value;
}

void ApplyOverride(const SettingOverride& setting, bool* value)
{
    // Any nonzero number counts as true.
    if (setting.given)
        *value = setting.value != 0;
}

// The settings of this run: the stored ones, then whatever the host fixes
// for the run alone (never written back).
void LoadRunSettings(const HostChannel* channel)
{
    // The stored settings must load before the overrides are applied, or they would replace what
    // the host fixed.
    LoadSettings();
    if (!channel)
        return;
    const SettingOverride* given = channel->overrides;
    ApplyOverride(given[MAX_HANDS_SETTING], &Settings.MaxHands);
    ApplyOverride(given[HAND_SIZE_SETTING], &Settings.HandSize);
    ApplyOverride(given[DRAW_BACKGROUND_SETTING], &Settings.DrawBG);
    ApplyOverride(given[SKIN_TONES_SETTING], &Settings.Skintone);
}

// Returns whether the stage is done and the next one may run.
bool SetupCrowd()
{
    // The nothrow form gives null instead of an exception, which must not escape into the host.
    TheCrowd = new (std::nothrow) Crowd;
    if (!TheCrowd) {
        ReportError(OUT_OF_MEMORY);
        return false;
    }
    TheCrowd->handCount = Settings.MaxHands;
    // Only the upper bound is applied to the count, and the crowd gets the capped number while
    // Settings.MaxHands keeps the user's own.
    if (Settings.MaxHands > CROWD_MAX_HANDS) {
        char notice[128];
        std::snprintf(notice, sizeof notice, "MaxHands %d is more than a crowd plays with; using %d",
                      int(Settings.MaxHands), int(CROWD_MAX_HANDS));
        ShowNotice(notice);
        TheCrowd->handCount = CROWD_MAX_HANDS;
    }
    TheCrowd->handSize = std::clamp(Settings.HandSize, HAND_SIZE_MIN, HAND_SIZE_MAX);
    // The clamp changed the value only if it was out of range, so the notice appears just then.
    if (TheCrowd->handSize != Settings.HandSize) {
        char notice[128];
        std::snprintf(notice, sizeof notice, "HandSize %d is outside %d to %d; using %d", int(Settings.HandSize),
                      int(HAND_SIZE_MIN), int(HAND_SIZE_MAX), int(TheCrowd->handSize));
        ShowNotice(notice);
    }
    TheCrowd->skinTones = Settings.Skintone;
    // Count, size and skin choice are all set before the build starts.
    TheCrowd->BuildCrowd(ResourceInstance);
    return true;
}

}  // namespace

KB_EXPORT float GetModuleVersion()
{
    return 1.0f;
}

KB_EXPORT int32_t GetModuleName(char* buffer)
{
    // The caller's buffer must hold 28 bytes; the returned length includes the terminator.
    std::memcpy(buffer, MODULE_NAME, sizeof MODULE_NAME);
    return int32_t(sizeof MODULE_NAME);
}

KB_EXPORT int32_t GetModuleType()
{
    return 0;
}

KB_EXPORT int32_t GetModuleFlags()
{
    return MODULE_FLAGS;
}

KB_EXPORT int32_t GetRegistryPath(char* buffer)
{
    // Copies the whole array, so the buffer must have room for all of PRODUCT_CODE; the return
    // value is the number of bytes written.
    std::memcpy(buffer, PRODUCT_CODE, sizeof PRODUCT_CODE);
    return int32_t(sizeof PRODUCT_CODE);
}

// Only the sixth argument, the module's instance handle, is the module's concern.
KB_EXPORT void SetEngineInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void* instance, uint32_t, uint32_t,
                             uint32_t)
{
    // Has to be set before the shared texture and crowd stages, which pass it on to load
    // resources.
    ResourceInstance = instance;
}

KB_EXPORT void SetModuleFont(const void* font)
{
    // Reads a full MODULE_FONT_BLOCK_BYTES from the host's pointer, which must therefore cover
    // that many, and keeps a copy.
    std::memcpy(FontBlock, font, sizeof FontBlock);
}

// Runs one stage per call and returns true once the last has run. If no stage has to repeat, the
// first four calls return false and the fifth returns true, as do later ones.
KB_EXPORT bool SetupStuff()
{
    switch (SetupStage) {
    case SETUP_STATE_STAGE: {
        const HostChannel* channel = FindHostChannel();
        LoadRunSettings(channel);
        // A seed fixed by the host makes the random sequence repeatable; otherwise the clock
        // varies it from run to run.
        SeedRandom(channel && channel->seedFixed ? channel->seed : MillisecondClock());
        GameEventListener = channel ? channel->gameEventListener : nullptr;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Rescales normals to unit length after the model transform, so scaled geometry is still
        // lit correctly.
        glEnable(GL_NORMALIZE);
        glCullFace(GL_BACK);
        SetupLighting();
        SetupStage = SETUP_SHARED_TEXTURE_STAGE;
        break;
    }
    case SETUP_SHARED_TEXTURE_STAGE:
        // Filled before any crowd exists, so the name is already listed as shared when materials
        // come to be released.
        SharedTextures[SKULL_TEXTURE_SLOT] = LoadBitmapTexture(ResourceInstance, SKULL_BITMAP);
        SetupStage = SETUP_CROWD_STAGE;
        break;
    case SETUP_CROWD_STAGE:
        // On failure the stage stays the same, and the next call tries the crowd again.
        if (SetupCrowd())
            SetupStage = SETUP_PLASMA_STAGE;
        break;
    case SETUP_PLASMA_STAGE:
        // Without a background no texture is created, and DrawStuff skips it through IsCreated.
        if (Settings.DrawBG)
            Plasma.Create(PLASMA_TEXELS);
        SetupStage = SETUP_DONE_STAGE;
        break;
    case SETUP_DONE_STAGE: SetupDone = true; break;
    }
    return SetupDone;
}

KB_EXPORT bool UpdateStuff(double seconds)
{
    // Only records the time step; the crowd itself advances in DrawStuff, so the host reports the
    // time before drawing.
    FrameClock.FrameDelta = seconds;
    return true;
}

KB_EXPORT void DrawStuff()
{
    // Null until the crowd stage has run and again after EndStuff. The camera follows the crowd's
    // update so that it works from this frame's state.
    if (TheCrowd) {
        TheCrowd->UpdateCrowd();
        TheCrowd->camera.UpdateCamera(*TheCrowd);
    }
    glEnable(GL_TEXTURE_2D);
    glPushMatrix();
    // White leaves texture colours untinted, whatever colour was current before.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Drawn before the crowd so that the hands appear over it.
    if (Settings.DrawBG && Plasma.IsCreated())
        Plasma.DrawBackground();
    if (TheCrowd)
        TheCrowd->DrawCrowd();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

KB_EXPORT void EndStuff()
{
    if (TheCrowd) {
        TheCrowd->ReleaseCrowd();
        delete TheCrowd;
        // Clearing the pointer lets a repeated EndStuff or a late DrawStuff skip the crowd instead
        // of touching freed memory.
        TheCrowd = nullptr;
    }
    Plasma.Release();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_NORMALIZE);
}

KB_EXPORT bool HandleInteractiveStuff()
{
    return false;
}

KB_EXPORT int32_t DisplayDialog(void* parent, const void* instance, int32_t)
{
    RunSettingsDialog(parent, instance);
    return 1;
}

// Each export has the signature its hosts call it with.
#define MODULE_EXPORT_SIGNATURE(name) static_assert(std::is_same_v<decltype(name), name##Export>);
// Expands to one static_assert per export, so a signature that drifts from the host contract stops
// the build.
MODULE_EXPORTS(MODULE_EXPORT_SIGNATURE)
#undef MODULE_EXPORT_SIGNATURE
