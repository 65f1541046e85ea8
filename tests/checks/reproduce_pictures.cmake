# Regenerates every picture into a scratch folder and compares it byte for
# byte with the committed file: the generator must be deterministic, and the
# committed pictures must be what it makes.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DSCRATCH=... -P reproduce_pictures.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/make_pictures.py ${SCRATCH}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_pictures.py failed: ${result}")
endif()

file(GLOB_RECURSE made RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(LENGTH made count)
if(NOT count EQUAL 14)
  message(FATAL_ERROR "expected 14 files from the generator, got ${count}: ${made}")
endif()
foreach(name IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${SCRATCH}/${name} ${SOURCE_DIR}/${name} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from what the generator makes")
  endif()
endforeach()
message(STATUS "all ${count} pictures reproduce byte for byte")
