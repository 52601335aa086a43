# Cross build for Linux on another processor with Debian's cross compiler
# for KB_LINUX_TRIPLE and the development packages of the libraries for
# CMAKE_LIBRARY_ARCHITECTURE (multiarch), installed beside this machine's
# own. Programs run under qemu's user-mode emulator KB_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KB_LINUX_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KB_LINUX_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KB_QEMU} -L /usr/${KB_LINUX_TRIPLE})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
