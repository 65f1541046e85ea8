# The post-link step that makes .idata writable again (tools/pe_image.py
# writable-delay-iat) must do so for an exe whose .idata GNU ld 2.44 made
# read-only: given a copy of the release exe with that section's write bit
# cleared, it must mark .idata writable, and the image check then pass it.
# Under ld 2.40 the step finds the section writable already, so only this
# shows it at work.
#   cmake -DOBJDUMP=... -DPYTHON=... -DEXE=... -DSCRATCH=... -P check_writable_iat_step.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/check_image.cmake)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(copy ${SCRATCH}/quendril.exe)
file(COPY_FILE ${EXE} ${copy})
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/../../tools/pe_image.py writable-delay-iat ${copy}
  OUTPUT_VARIABLE report ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT report MATCHES "made \\.idata writable")
  message(FATAL_ERROR "the step left ${copy} as it was (${result}): ${report}${error}")
endif()
message(STATUS "${report}")
quendril_check_image(${OBJDUMP} ${PYTHON} ${copy})
