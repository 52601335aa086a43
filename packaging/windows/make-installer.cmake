# Makes the installer from the stripped files:
#   cmake -DMAKENSIS=... -DVERSION=1.0 -DARCH=x64 -DFILES=folder -DSOURCE_DIR=... -DOUTFILE=setup.exe
#     -P make-installer.cmake
# The build runs it; the installer's test runs it again with an older version.
foreach(variable MAKENSIS VERSION ARCH FILES SOURCE_DIR OUTFILE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make-installer.cmake needs -D${variable}=...")
  endif()
endforeach()
# The uninstaller first, beside the installer, which holds it.
string(REGEX REPLACE "-setup\\.exe$" "" base "${OUTFILE}")
set(uninstaller "${base}-uninstall.exe")
execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD
    -DVERSION=${VERSION} -DARCH=${ARCH} -DOUTFILE=${uninstaller}
    -DICON=${SOURCE_DIR}/resources/knucklebrawl.ico
    ${SOURCE_DIR}/packaging/windows/uninstall.nsi
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed on the uninstaller (${status})")
endif()
execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD
    -DVERSION=${VERSION} -DARCH=${ARCH} -DFILES=${FILES} -DOUTFILE=${OUTFILE} -DUNINSTALLER=${uninstaller}
    -DHELP=${SOURCE_DIR}/resources/readme.htm -DLICENSE=${SOURCE_DIR}/LICENSE
    -DICON=${SOURCE_DIR}/resources/knucklebrawl.ico
    ${SOURCE_DIR}/packaging/windows/knucklebrawl.nsi
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed (${status})")
endif()
