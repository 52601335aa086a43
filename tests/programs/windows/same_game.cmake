# One seed plays one game on every platform: runs the Linux build's and the
# Windows build's --simulate with the same seed and duration and compares
# their output byte for byte, naming the first line that differs. Both play
# with the settings given here, whatever either user has saved.
#   cmake -DLINUX_HOST=... -DWINDOWS_HOST=...scr -DRUN_UNDER_WINE=... -DOUTPUT=folder -P same_game.cmake
set(arguments --simulate 60 --seed 7 --hands 20 --hand-size 200 --no-background --no-skin-tones)
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${LINUX_HOST} ${arguments} OUTPUT_FILE ${OUTPUT}/linux.txt RESULT_VARIABLE linux_status)
execute_process(COMMAND ${RUN_UNDER_WINE} ${WINDOWS_HOST} ${arguments}
  OUTPUT_FILE ${OUTPUT}/windows.txt RESULT_VARIABLE windows_status)
if(windows_status EQUAL 77)
  # Wine cannot run this build here; the output says why, and the test's
  # SKIP_REGULAR_EXPRESSION counts it as skipped.
  file(READ ${OUTPUT}/windows.txt reason)
  message("${reason}")
  return()
endif()
if(NOT linux_status EQUAL 0 OR NOT windows_status EQUAL 0)
  message(FATAL_ERROR "the runs failed: Linux ${linux_status}, Windows ${windows_status}")
endif()
file(READ ${OUTPUT}/linux.txt linux)
file(READ ${OUTPUT}/windows.txt windows)
if(linux STREQUAL windows)
  string(REGEX MATCHALL "\n" lines "${linux}")
  list(LENGTH lines count)
  message(STATUS "the same ${count} lines on Linux and on Windows")
  return()
endif()
file(STRINGS ${OUTPUT}/linux.txt linux_lines)
file(STRINGS ${OUTPUT}/windows.txt windows_lines)
list(LENGTH linux_lines count)
foreach(index RANGE ${count})
  list(LENGTH windows_lines windows_count)
  if(index EQUAL count OR index EQUAL windows_count)
    break()
  endif()
  list(GET linux_lines ${index} a)
  list(GET windows_lines ${index} b)
  if(NOT a STREQUAL b)
    math(EXPR number "${index} + 1")
    message(FATAL_ERROR "line ${number} differs:\n  Linux:   ${a}\n  Windows: ${b}\n"
      "(both runs are in ${OUTPUT})")
  endif()
endforeach()
message(FATAL_ERROR "one run's output is longer than the other's (both runs are in ${OUTPUT})")
