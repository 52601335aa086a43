// The page's OpenGL context: WebGL 2 on the page's canvas, under the
// module's OpenGL 1.1 calls as the platform layer draws them.
#pragma once

// Makes the context on the canvas, sized width × height pixels, and makes it
// current. False (with the reason on the console) when the browser offers no
// WebGL 2.
bool CreatePageContext(int width, int height);
// Sets the canvas's drawing buffer to width × height pixels.
void SetCanvasSize(int width, int height);
