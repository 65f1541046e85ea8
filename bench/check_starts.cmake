# Runs a benchmark program with a few samples and fails unless it ends with
# exit code 0 and has printed every line of its figures. The lines alone
# would pass a program that crashed, or gave up, after printing them.
#   cmake -DEMULATOR=... -DPROGRAM=... -DLINES=<regex> -DTIMEOUT=<s> -P check_starts.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} ${PROGRAM} --quick
  OUTPUT_VARIABLE output ERROR_VARIABLE output
  RESULT_VARIABLE result TIMEOUT ${TIMEOUT})
message("${output}")

if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with \"${result}\", not exit code 0")
endif()
if(NOT output MATCHES "${LINES}")
  message(FATAL_ERROR "${PROGRAM} did not print every line of its figures, in order: ${LINES}")
endif()
message(STATUS "${PROGRAM} printed every line and ended with exit code 0")
