// The frames-per-second readout a host may lay over a frame: measured from
// the frame times the host hands the module, drawn with OpenGL 1.1 after the
// module's draw, leaving every piece of GL state as it found it.
#pragma once

struct FpsMeter {
    double seconds = 0.0;  // frame time gathered since the last reading
    int frames = 0;
    double shown = 0.0;  // the last reading; 0 until the first
};

// Counts one frame that took `seconds`; a new reading every half second.
void CountFrame(FpsMeter* meter, double seconds);

// The corner box, in pixels from the frame's top-left corner, that the
// readout of a width × height frame covers.
struct OverlayBox {
    int left = 0, top = 0, width = 0, height = 0;
};
OverlayBox FpsOverlayBox(int width, int height);

// Draws the meter's last reading into the top-left corner of the current
// width × height frame. Draws nothing before the first reading.
void DrawFpsOverlay(const FpsMeter& meter, int width, int height);
