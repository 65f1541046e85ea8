# Checks the tests' emulator (tools/wine-test.sh): it ends when the program
# ends, with the program's exit code and both of its streams, even while a
# process the program started still holds those streams. CTest waits for the
# last holder of a test's output, and under Wine that can be the desktop
# process the test happened to start, long after the test has ended.
#   cmake -DEMULATOR=... -DPROBE=... -P check_emulator.cmake
cmake_minimum_required(VERSION 3.25)

string(TIMESTAMP started "%s")
# The probe's child keeps the streams for 20 s: a wait that long is the fault.
execute_process(COMMAND ${EMULATOR} ${PROBE}
  OUTPUT_VARIABLE output ERROR_VARIABLE output
  RESULT_VARIABLE result TIMEOUT 10)
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")

if(NOT result STREQUAL "3")
  message(FATAL_ERROR "the emulator answered \"${result}\" after ${seconds} s, not the probe's exit code 3:\n${output}")
endif()
foreach(line "probe: on standard output" "probe: on standard error")
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the emulator lost \"${line}\":\n${output}")
  endif()
endforeach()
message(STATUS "the emulator ended with the probe, after ${seconds} s, its child still running")
