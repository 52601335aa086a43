# Writes the assets that the page embeds as C byte arrays (the browser's
# binary format has no way to include a file's bytes as they are). Run as a
# script:
#   cmake -DOUTPUT=file.c -DLIST=embedded_resources.h -P embed_web.cmake
# LIST is the build's list of what the page embeds (resource_list.cmake);
# each symbol becomes an array of its file's bytes and <symbol>_size its
# length.
set(text "/* Generated from the files of resources/ by embed_web.cmake. */\n#include <stddef.h>\n#include <stdint.h>\n")
file(STRINGS "${LIST}" lines REGEX "^KB_EMBEDDED_RESOURCE")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^KB_EMBEDDED_RESOURCE\\([A-Z0-9_]+, [0-9]+, ([a-z0-9_]+), \"([^\"]+)\"\\)$")
    message(FATAL_ERROR "${LIST}: not a line of the list: ${line}")
  endif()
  set(symbol ${CMAKE_MATCH_1})
  file(READ "${CMAKE_MATCH_2}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  # Sixteen bytes a line, so the generated file stays readable.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" hex "${hex}")
  string(APPEND text "const uint8_t ${symbol}[${bytes}] = {\n${hex}\n};\nconst size_t ${symbol}_size = ${bytes};\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
