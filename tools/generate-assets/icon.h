// The program icon: the fist on a round, rimmed badge that reads on light and
// dark backgrounds, at the sizes Windows shows an icon (256 for large icon
// views, the taskbar and the Start menu), as one .ico file.
#pragma once

#include <cstdint>
#include <vector>

#include "hand_mesh.h"
#include "image.h"

inline constexpr int ICON_SIZES[] = {16, 24, 32, 48, 256};

// Each size as 32-bit pixels with an alpha channel (and the mask older
// systems read), largest first.
std::vector<std::uint8_t> EncodeIcon(const HandMesh& hand, const Image& skin);
