/* Binds the assets of this folder into the library (the resource script
   of this platform). Each asset becomes a hidden symbol and its end marker;
   platform/posix/resources.cpp looks them up by type name and id. */

.macro resource name, file
  .section .rodata.\name, "a"
  .balign 16
  .global \name
  .hidden \name
\name:
  .incbin "\file"
  .global \name\()_end
  .hidden \name\()_end
\name\()_end:
.endm

#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file) resource symbol, file
#include "resources/embedded_resources.h"

.section .note.GNU-stack, "", @progbits
