// Room for an OpenGL driver under an address-space limit (ulimit -v).
//
// The software driver does not survive running out of address space while
// it starts: a rasteriser thread whose stack cannot be mapped is left out,
// yet every frame still waits for all of them (a hang), and its shader
// compiler dereferences allocations that failed (a crash). So before a
// context is made, the room it needs is reserved once, and a limit that
// leaves less is refused with a message instead.
#pragma once

#include <cstddef>

// True when no limit is set, or when the limit leaves room for the driver
// and a drawable of surfaceBytes; otherwise false, with the reason on
// standard error.
bool RoomForGlDriver(size_t surfaceBytes);
