# Writes the given assets as C byte arrays (the browser's binary format has no
# way to include a file's bytes as they are). Run as a script:
#   cmake -DOUTPUT=file.c -DASSETS=symbol=path,... -P embed_web.cmake
# Each symbol becomes an array of the file's bytes and <symbol>_size its length.
set(text "/* Generated from the files of resources/ by embed_web.cmake. */\n#include <stddef.h>\n#include <stdint.h>\n")
string(REPLACE "," ";" ASSETS "${ASSETS}")
foreach(asset IN LISTS ASSETS)
  string(REPLACE "=" ";" pair "${asset}")
  list(GET pair 0 symbol)
  list(GET pair 1 path)
  file(READ "${path}" hex HEX)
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
