/* Binds the assets of this folder into the library (the resource script
   of this platform). Each asset becomes a hidden symbol and a second one,
   <symbol>_size, holding its length in bytes, as the page's embedding
   defines them too; platform/embedded_resources.cpp looks them up. */

.macro resource name, file
  .section .rodata.\name, "a"
  .balign 16
  .global \name
  .hidden \name
\name:
  .incbin "\file"
.L\name\()_end:
  .section .rodata.\name\()_size, "a"
  .p2align 3
  .global \name\()_size
  .hidden \name\()_size
\name\()_size:
  .dc.a .L\name\()_end - \name
.endm

#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file) resource symbol, file
#include "resources/embedded_resources.h"

.section .note.GNU-stack, "", @progbits
