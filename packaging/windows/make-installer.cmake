# Makes the installer from the stripped files:
#   cmake -DMAKENSIS=... -DVERSION=1.0 -DARCH=x64 -DFILES=folder -DSOURCE_DIR=... -DOUTFILE=setup.exe
#     -P make-installer.cmake
# The build runs it; the installer's test runs it again with an older version.
foreach(variable MAKENSIS VERSION ARCH FILES SOURCE_DIR OUTFILE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make-installer.cmake needs -D${variable}=...")
  endif()
endforeach()
# Runs makensis on one of the scripts here with the defines both take.
function(make_nsis script)
  execute_process(
    COMMAND ${MAKENSIS} -V2 -NOCD -DVERSION=${VERSION} -DARCH=${ARCH}
      -DICON=${SOURCE_DIR}/resources/knucklebrawl.ico ${ARGN}
      ${SOURCE_DIR}/packaging/windows/${script}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "makensis failed on ${script} (${status})")
  endif()
endfunction()

# The uninstaller first, beside the installer, which holds it.
string(REGEX REPLACE "-setup\\.exe$" "" base "${OUTFILE}")
set(uninstaller "${base}-uninstall.exe")
make_nsis(uninstall.nsi -DOUTFILE=${uninstaller})
make_nsis(knucklebrawl.nsi -DFILES=${FILES} -DOUTFILE=${OUTFILE} -DUNINSTALLER=${uninstaller}
  -DHELP=${SOURCE_DIR}/resources/readme.htm -DLICENSE=${SOURCE_DIR}/LICENSE)
