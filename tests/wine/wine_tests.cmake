# The unit tests and the whole runs on the in-memory screen, built for
# Windows and run under wine (run-wine, with the wine prefix in the build
# tree). The tests that are about POSIX itself are left out by the list
# below; the end-to-end runs in tmux stay with the native build.
include(GoogleTest)

set(BAUSATZ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built with the cross compiler")
if(NOT EXISTS ${BAUSATZ_GTEST_SOURCE}/CMakeLists.txt)
  add_test(NAME unit.setup COMMAND sh -c "echo 'GoogleTest source not found in ${BAUSATZ_GTEST_SOURCE} (libgtest-dev): run tools/setup-deps test' >&2; exit 1")
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BAUSATZ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-wine ${WINE_PREFIX})

# Tests of POSIX itself (links in shared directories, users, signals,
# rlimits, mount namespaces, permission bits, /proc, fork and FIFOs, names
# of several cases in one directory, errno values): the POSIX build runs
# them. A file's portable cases stand in its <name>_test.cpp, the rest in
# <name>_posix_test.cpp.
set(POSIX_ONLY_TESTS
  arena_posix_test.cpp
  data_dir_test.cpp
  definition_file_test.cpp
  directory_listings_posix_test.cpp
  file_faults_test.cpp
  header_checks_posix_test.cpp
  mail_faults_test.cpp
  mail_rollback_test.cpp
  memory_limit_test.cpp
  replacement_test.cpp
  shared_directory_test.cpp
  signals_test.cpp
  stored_texts_posix_test.cpp
  text_files_posix_test.cpp)

add_library(bausatz_testsupport STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/test_run.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/support/store_dump.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/support/definition_read.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/support/expand_reference.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/support/win/test_system.cpp)
target_include_directories(bausatz_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bausatz_testsupport PUBLIC bausatz_core gtest)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*_test.cpp)
foreach(posix IN LISTS POSIX_ONLY_TESTS)
  list(REMOVE_ITEM UNIT_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/unit/${posix})
endforeach()
file(GLOB WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wine/*_test.cpp)
add_executable(unit_tests ${UNIT_TESTS} ${WIN_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/support/fixed_environment.cpp)
target_link_libraries(unit_tests PRIVATE bausatz_testsupport gtest_main)
target_link_options(unit_tests PRIVATE -static)
target_compile_definitions(unit_tests PRIVATE BAUSATZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              BAUSATZ_PROGRAM="$<TARGET_FILE:bausatz>")
# A process of its own that holds a file open, for the test of a replace
# that another program stands in the way of.
add_executable(hold_file ${CMAKE_CURRENT_LIST_DIR}/hold_file.c)
target_link_options(hold_file PRIVATE -municode -static)
add_dependencies(unit_tests bausatz hold_file)
# Another program of a run's console that raises a control event for it
# (the end-to-end runs).
add_executable(ctrl_event ${CMAKE_CURRENT_LIST_DIR}/ctrl_event.c)
target_link_options(ctrl_event PRIVATE -municode -static)

# The prefix is made by the first wine start (or here); its server stays
# up for the tests and is stopped after the last one.
add_test(NAME wine.start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit 0)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
add_test(NAME wine.stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-wine ${WINE_PREFIX} --stop)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
# Parameter values stay out of the names (NO_PRETTY_VALUES): names with
# their bytes would not get the fixture, and the server would be stopped
# under them.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX win. NO_PRETTY_VALUES
                     PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 60)

# The zip for Windows users, unpacked, and its program under wine.
add_test(NAME win.zip COMMAND ${CMAKE_CURRENT_LIST_DIR}/zip_test.sh ${CMAKE_BINARY_DIR} ${WINE_PREFIX})
set_tests_properties(win.zip PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120)

# End-to-end runs of bausatz.exe under wine in a tmux pane
# (tests/e2e/wine_e2e.py), one test per case; the README's first run is
# compared with the Linux program of the host tools' build.
find_package(Python3 COMPONENTS Interpreter)
find_program(TMUX_PROGRAM tmux)
if(Python3_Interpreter_FOUND AND TMUX_PROGRAM)
  set(WINE_E2E_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_e2e.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WINE_E2E_SCRIPT})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${WINE_E2E_SCRIPT} --list
                  OUTPUT_VARIABLE WINE_E2E_CASES OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(WINE_E2E_CASES)
  foreach(case IN LISTS WINE_E2E_CASES)
    add_test(NAME win.e2e.${case}
             COMMAND ${Python3_EXECUTABLE} ${WINE_E2E_SCRIPT} $<TARGET_FILE:bausatz> ${case}
                     --linux-program ${BAUSATZ_HOST_TOOLS}/bausatz --ctrl-event $<TARGET_FILE:ctrl_event>)
    set_tests_properties(win.e2e.${case} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120)
  endforeach()
else()
  add_test(NAME win.e2e.setup COMMAND sh -c "echo 'the end-to-end runs under wine need tmux and Python 3: run tools/setup-deps test' >&2; exit 1")
endif()
