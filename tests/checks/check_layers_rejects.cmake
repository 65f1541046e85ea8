# Runs the layer check (check_layers.cmake) on a tree it must reject, and
# fails unless the check fails and names exactly the includes listed in the
# tree's expected_faults.txt, one "FILE includes HEADER" a line. The names
# alone would pass a check that listed its faults and then let the tree
# through.
#   cmake -DCHECK=check_layers.cmake -DSOURCE_DIR=<tree> -P check_layers_rejects.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result TIMEOUT 20)
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree it must reject:\n${output}")
endif()

string(REGEX MATCHALL "[^\n]+ includes [^\n]+" reported "${output}")
list(TRANSFORM reported STRIP)
list(SORT reported)
file(STRINGS "${SOURCE_DIR}/expected_faults.txt" expected)
list(SORT expected)
if(NOT reported STREQUAL expected)
  string(REPLACE ";" "\n  " reported "${reported}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "the layer check named\n  ${reported}\nnot\n  ${expected}\n"
                      "in its output (exit \"${result}\"):\n${output}")
endif()
message(STATUS "the layer check rejected the tree for exactly its upward includes")
