# Configures one small project per case and checks the link-cycle check's
# verdict. Each case: a name, the expected verdict, then the project's link
# lines. Libraries a, b and c live in subfolders a/, b/, c/ so that links made
# from another folder (which CMake records with directory markers) are covered.
set(cases
  "downward|ok|target_link_libraries(b PUBLIC a)\ntarget_link_libraries(c PUBLIC b a)"
  "private_cycle|a -> b -> c -> a|target_link_libraries(a PRIVATE b)\ntarget_link_libraries(b PUBLIC c)\ntarget_link_libraries(c PRIVATE a)"
  "cycle_through_alias|a -> b -> a|target_link_libraries(a PUBLIC lib::b)\ntarget_link_libraries(b INTERFACE a)"
  "cycle_through_interface_library|i -> a -> i|add_library(i INTERFACE)\ntarget_link_libraries(i INTERFACE a)\ntarget_link_libraries(a PUBLIC i)"
  "system_libraries_ignored|ok|target_link_libraries(a PUBLIC m dl)\ntarget_link_libraries(b PUBLIC a m)")

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 expected)
  list(GET fields 2 links)
  string(REPLACE "\\n" "\n" links "${links}")

  set(src ${WORK_DIR}/${name}/src)
  file(REMOVE_RECURSE ${WORK_DIR}/${name})
  foreach(lib a b c)
    file(WRITE ${src}/${lib}/${lib}.c "int ${lib}_value(void) { return 0; }\n")
    file(WRITE ${src}/${lib}/CMakeLists.txt "add_library(${lib} STATIC ${lib}.c)\n")
  endforeach()
  file(WRITE ${src}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(fixture LANGUAGES C)\n"
    "include(${CHECK})\nadd_subdirectory(a)\nadd_subdirectory(b)\nadd_subdirectory(c)\n"
    "add_library(lib::b ALIAS b)\n${links}\nlumivane_check_link_layers()\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/${name}/build -G ${GENERATOR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${name}: expected no cycle, configuration failed:\n${out}")
    endif()
  elseif(status EQUAL 0 OR NOT out MATCHES "libraries link in a cycle: ${expected}")
    message(SEND_ERROR "${name}: expected the cycle ${expected}, got status ${status}:\n${out}")
  endif()
endforeach()
