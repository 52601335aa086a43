// The BMP reader of the systems that bind their bitmap resources in as the
// BMP files they are (platform.h's LoadBitmapImage there).
#pragma once

#include "platform/platform.h"

// Accepts what the module's bitmaps are: a BMP file with a BITMAPINFOHEADER
// (or a later, longer header), 24 bits per pixel, uncompressed, bottom-up,
// whose pixels are all in the file. False, with an empty image, otherwise.
bool ReadBitmapImage(ByteSpan file, BitmapImage* image);
