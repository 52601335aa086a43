# The tests of the Windows build, run under Wine by ctest (the toolchain's
# emulator), one ctest per test program. GoogleTest comes as Debian ships
# its sources and is built with this compiler.
set(KB_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KB_GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
# Not this project's code: its warnings are not ours to fix.
set_property(TARGET gtest PROPERTY COMPILE_OPTIONS -w)

# A test program is a diagnostic host (windows/test_main.cpp) that offers
# the host channel. Its ctest is skipped, with the reason, where Wine cannot
# run it (scripts/run-under-wine.sh).
function(kb_windows_test_program name)
  cmake_parse_arguments(TEST "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(test_${name} ${TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/windows/test_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${TEST_LINKS} kb_test_support gtest)
  target_compile_definitions(test_${name} PRIVATE KB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KB_PEER_SAMPLES_DIR="${KB_PEER_SAMPLES_DIR}")
  kb_offer_host_channel(test_${name})
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endfunction()

# The platform-free suites.
kb_windows_test_program(state SOURCES state/state_test.cpp LINKS kb_state)
kb_windows_test_program(math SOURCES math/geometry_test.cpp LINKS kb_math)
kb_windows_test_program(model
  SOURCES model/model_instance_test.cpp model/model_reader_test.cpp model/skeleton_test.cpp
  LINKS kb_model kb_test_weld kb_test_gl)
kb_windows_test_program(animation
  SOURCES animation/animation_test.cpp animation/drift_test.cpp animation/skinning_test.cpp
  LINKS kb_animation)
kb_windows_test_program(crowd
  SOURCES crowd/camera_test.cpp crowd/crowd_test.cpp crowd/hand_test.cpp crowd/steering_test.cpp
  LINKS kb_crowd kb_test_gl)
# The settings store in the real registry and the dialog from the real
# template, with the same procedure the Linux tests drive.
kb_windows_test_program(settings
  SOURCES windows/private_registry.cpp windows/settings_registry_test.cpp windows/settings_dialog_test.cpp
  LINKS kb_settings)

# What is Windows' own: the DLL as a host engine loads it, the screensaver
# program, and the module's export table.
kb_windows_test_program(windows_module
  SOURCES windows/private_registry.cpp windows/module_test.cpp
  LINKS kb_module_loader kb_test_gl)
add_dependencies(test_windows_module knucklebrawl)
kb_windows_test_program(screensaver
  SOURCES windows/private_registry.cpp windows/screensaver_test.cpp ${PROJECT_SOURCE_DIR}/host/win32/screensaver_options.cpp
  LINKS kb_settings kb_host_support)
add_dependencies(test_screensaver knucklebrawl knucklebrawl_scr)

add_test(NAME export_table COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
  -DLIBRARY=$<TARGET_FILE:knucklebrawl> -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/export_table.cmake)

# One seed, one game: the Windows build's --simulate against a Linux build's.
if(KB_LINUX_HOST)
  add_test(NAME same_game_as_linux COMMAND ${CMAKE_COMMAND} -DLINUX_HOST=${KB_LINUX_HOST}
    -DWINDOWS_HOST=$<TARGET_FILE:knucklebrawl_scr> -DRUN_UNDER_WINE=${CMAKE_CROSSCOMPILING_EMULATOR}
    -DOUTPUT=${PROJECT_BINARY_DIR}/same-game -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/same_game.cmake)
  set_tests_properties(same_game_as_linux PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: " TIMEOUT 900)
endif()
include(${PROJECT_SOURCE_DIR}/packaging/windows/tests.cmake)
