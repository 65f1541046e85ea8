# Runs a check, or a step of the build, on a case it must reject, and fails
# unless it fails too (an exit code other than 0) and says why in words that
# match EXPECT, and in none that match UNEXPECTED where that is given. Its
# words alone would pass a check that named a fault and then let the case
# through, as a rejection turned into a warning would.
#   cmake -DEXPECT=<regex> [-DUNEXPECTED=<regex>] -P expect_rejection.cmake -- COMMAND [ARG...]
cmake_minimum_required(VERSION 3.25)

set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(NOT command OR NOT DEFINED EXPECT)
  message(FATAL_ERROR "usage: cmake -DEXPECT=<regex> [-DUNEXPECTED=<regex>] -P expect_rejection.cmake -- COMMAND [ARG...]")
endif()

execute_process(COMMAND ${command}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result TIMEOUT 25)
message("${output}")

if(result STREQUAL "0")
  message(FATAL_ERROR "it ended with exit code 0: it let through a case it must reject")
endif()
if(NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "it did not end by itself (\"${result}\"), which is no rejection")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "it failed (exit code ${result}), but not for the reason wanted: ${EXPECT}")
endif()
if(UNEXPECTED AND output MATCHES "${UNEXPECTED}")
  message(FATAL_ERROR "it failed for a reason it must not give as well: ${CMAKE_MATCH_0}")
endif()
message(STATUS "it rejected the case, for the reason wanted")
