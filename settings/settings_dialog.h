// The settings dialog: edits the four settings in place and saves them on OK.
#pragma once

// Runs dialog template 2003 of the given module modally over parent.
void RunSettingsDialog(void* parent, const void* instance);
