#include "kit/windows/wgl_context.h"

HGLRC CreateWglContext(HDC dc, std::string* error)
{
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    wanted.cAlphaBits = 8;
    wanted.cDepthBits = 24;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &wanted);
    if (format == 0) {
        *error = "no pixel format for OpenGL";
        return nullptr;
    }
    PIXELFORMATDESCRIPTOR chosen{};
    DescribePixelFormat(dc, format, sizeof chosen, &chosen);
    if (!SetPixelFormat(dc, format, &chosen)) {
        *error = "the pixel format could not be set";
        return nullptr;
    }
    HGLRC context = wglCreateContext(dc);
    if (!context)
        *error = "no OpenGL context";
    return context;
}
