# The tests of what Windows users get (included by tests/windows.cmake): the
# installer under Wine in a fresh prefix of its own, and no path of the build
# machine in the shipped programs.
if(KB_LINUX_HOST)
  add_test(NAME installer COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installer-test.sh ${KB_WINDOWS_INSTALLER}
    ${KB_WINDOWS_STRIPPED_DIR} ${KB_LINUX_HOST} ${PROJECT_BINARY_DIR}/installer-test ${KB_MAKENSIS}
    ${PROJECT_SOURCE_DIR})
  set_tests_properties(installer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
add_test(NAME no_build_paths COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-no-build-paths.sh
  ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} -- ${KB_WINDOWS_STRIPPED_DIR}/knucklebrawl.scr
  ${KB_WINDOWS_STRIPPED_DIR}/knucklebrawl.dll)
set_tests_properties(no_build_paths PROPERTIES TIMEOUT 60)
