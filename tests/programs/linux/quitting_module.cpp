// A module whose setup fails the way a real one reports a failure: it asks
// its host to quit before the first frame. Everything else does nothing.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "contract/host_channel.h"
#include "platform/export.h"

KB_EXPORT float GetModuleVersion()
{
    return 1.0f;
}

KB_EXPORT int32_t GetModuleName(char* buffer)
{
    std::strcpy(buffer, "Quitting module");
    return int32_t(std::strlen(buffer) + 1);
}

KB_EXPORT int32_t GetModuleType()
{
    return 0;
}

KB_EXPORT int32_t GetModuleFlags()
{
    return 0;
}

KB_EXPORT int32_t GetRegistryPath(char* buffer)
{
    buffer[0] = '\0';
    return 1;
}

KB_EXPORT void SetEngineInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t, uint32_t,
                             uint32_t)
{
}

KB_EXPORT void SetModuleFont(const void*) {}

KB_EXPORT bool SetupStuff()
{
    if (auto* channel = static_cast<HostChannel*>(dlsym(RTLD_DEFAULT, KB_HOST_CHANNEL_SYMBOL)))
        channel->quitRequested = 1;
    return false;
}

KB_EXPORT bool UpdateStuff(double)
{
    return true;
}

KB_EXPORT void DrawStuff() {}

KB_EXPORT void EndStuff() {}

KB_EXPORT bool HandleInteractiveStuff()
{
    return false;
}

KB_EXPORT int32_t DisplayDialog(void*, const void*, int32_t)
{
    return 1;
}
