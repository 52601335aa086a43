#include "settings/settings_dialog.h"

#include <cstdio>

void RunSettingsDialog(void*, const void*)
{
    std::fprintf(stderr, "The settings dialog is not available yet.\n");
}
