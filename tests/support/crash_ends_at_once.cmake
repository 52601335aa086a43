# A crash under Wine ends its program at once, with the crash's message: no
# debugger waits for a click on a display that nobody watches, which would
# hold the suite until its timeout.
#   cmake -DRUN_UNDER_WINE=... -DPROGRAM=crashing_program.exe -P crash_ends_at_once.cmake
execute_process(COMMAND ${RUN_UNDER_WINE} ${PROGRAM} OUTPUT_VARIABLE output ERROR_VARIABLE errors
  RESULT_VARIABLE status TIMEOUT 60)
if(status EQUAL 77)
  # Wine cannot run this build here; the output says why, and the test's
  # SKIP_REGULAR_EXPRESSION counts it as skipped.
  message("${output}")
  return()
endif()
# The status is Wine's to give: a process its debugger ended is reported now
# with the exception's code, now with 0. What the program does shows that it
# ended at the crash.
if(NOT status MATCHES "^[0-9]+$" OR "${output}" MATCHES "went on past the crash")
  message(FATAL_ERROR "the crashing program did not end at the crash: ${status}\n${output}${errors}")
endif()
if(NOT "${output}${errors}" MATCHES "Unhandled")
  message(FATAL_ERROR "the crash said nothing of itself (status ${status}):\n${output}${errors}")
endif()
message(STATUS "the crash ended its program at once, with status ${status}")
