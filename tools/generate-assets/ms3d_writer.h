// Serialises the hand into the MS3D version 4 layout the module reads.
#pragma once

#include <cstdint>
#include <vector>

#include "hand_mesh.h"

std::vector<std::uint8_t> WriteHandModel(const HandMesh& mesh);
