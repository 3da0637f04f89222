# Registers subfolders that exist, so each area can land on its own.
function(lumivane_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Every test runs with TMPDIR in this folder, so what the suite leaves in its
# temporary folder is known to be its own (tests/CMakeLists.txt checks it).
set(LUMIVANE_TEST_TMPDIR ${PROJECT_BINARY_DIR}/test-tmp)
function(lumivane_use_suite_temp_folder name)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TMPDIR=${LUMIVANE_TEST_TMPDIR}"
                                          FIXTURES_REQUIRED suite_temp_folder)
endfunction()

# A GoogleTest program that needs no display. Label: unit.
function(lumivane_add_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300)
  lumivane_use_suite_temp_folder(${name})
endfunction()

# A test that runs inside its own X server (Xvfb) and session bus. Label: integration.
# COMMAND is run through tests/integration/in-session.
function(lumivane_add_session_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/integration/in-session ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS integration TIMEOUT ${ARG_TIMEOUT})
  lumivane_use_suite_temp_folder(${name})
endfunction()
