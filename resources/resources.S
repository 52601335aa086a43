/* Binds the asset files of this folder into the library (the resource script
   of this platform). Each asset becomes a hidden symbol and its end marker;
   platform/posix/resources.cpp lists them by type name and id. */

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

resource kb_model_104, "hand.ms3d"
resource kb_bitmap_102, "bitmap-102.bmp"
resource kb_bitmap_103, "bitmap-103.bmp"
resource kb_bitmap_105, "bitmap-105.bmp"
resource kb_bitmap_106, "bitmap-106.bmp"
resource kb_bitmap_107, "bitmap-107.bmp"
resource kb_bitmap_108, "bitmap-108.bmp"
resource kb_bitmap_109, "bitmap-109.bmp"
resource kb_bitmap_110, "bitmap-110.bmp"
resource kb_dialog_2003, "dialog-2003-configured.dlg"

.section .note.GNU-stack, "", @progbits
