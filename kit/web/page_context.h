// The page's OpenGL context: WebGL on the page's canvas, with the compiler's
// emulation of OpenGL 1.1 over it.
#pragma once

// Makes the context on the canvas, sized width × height pixels, and makes it
// current. False (with the reason on the console) when the browser offers no
// WebGL.
bool CreatePageContext(int width, int height);
// Sets the canvas's drawing buffer to width × height pixels.
void SetCanvasSize(int width, int height);
