# Checks that the DLL's export table (as objdump -p prints it) names the
# thirteen exports, undecorated, and nothing else.
#   cmake -DOBJDUMP=... -DLIBRARY=knucklebrawl.dll -P export_table.cmake
set(expected DisplayDialog DrawStuff EndStuff GetModuleFlags GetModuleName GetModuleType GetModuleVersion
  GetRegistryPath HandleInteractiveStuff SetEngineInfo SetModuleFont SetupStuff UpdateStuff)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${LIBRARY} failed")
endif()
# The names follow the line "[Ordinal/Name Pointer] Table" as "[   0] Name".
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} has no export table")
endif()
string(SUBSTRING "${dump}" ${start} -1 table)
string(REGEX MATCHALL "\n[ \t]+\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(names "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n[ \t]+\\[ *[0-9]+\\] " "" name "${row}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports:\n  ${names}\nexpected:\n  ${expected}")
endif()
list(LENGTH names count)
message(STATUS "${LIBRARY} exports the ${count} names, undecorated")
