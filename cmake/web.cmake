# What the browser build adds to the shared settings of the top level: the
# module's OpenGL 1.1 and GLU calls are drawn with WebGL 2 by the platform
# layer (platform/web/webgl2_gl.cpp), linked into the page's program
# (programs/web/), so the layers link them under their usual target names as
# nothing.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(PkgConfig::GLU INTERFACE IMPORTED)
# One program, linked statically: nothing needs position-independent code.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
