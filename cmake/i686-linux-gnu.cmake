# 32-bit x86 Linux, run under qemu-i386, which needs no 32-bit support from
# the kernel: a size that wraps in a 32-bit size_t shows on every machine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KB_LINUX_TRIPLE i686-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(KB_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
