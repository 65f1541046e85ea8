# The comparison of ReleaseIsReproducible (check_reproducible.cmake
# -DCOMPARE) must pass a release and a copy of it, and fail a pair made from
# the same release whose exes differ in one bit of the PE time stamp and
# whose zips differ in one entry's date, naming the byte and the entry.
#   cmake -DPYTHON=... -DEXE=... -DZIP_DIR=... -DSCRATCH=... -P check_reproducible_rejects.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})
file(GLOB zip ${ZIP_DIR}/*.zip)
execute_process(
  COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/fixtures/release_pairs.py pair ${EXE} "${zip}" ${SCRATCH}
  RESULT_VARIABLE result OUTPUT_VARIABLE changed ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the pair could not be made from ${EXE} and ${zip} (${result}): ${error}")
endif()
list(GET changed 0 byte)
list(GET changed 1 entry)

# quendril_compare(FIRST SECOND RESULT OUTPUT): the comparison's exit code and
# output for the two folders.
function(quendril_compare first second result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DCOMPARE=${first}\;${second} -DPYTHON=${PYTHON}
            -P ${CMAKE_CURRENT_LIST_DIR}/check_reproducible.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

quendril_compare(${SCRATCH}/first ${SCRATCH}/copy result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the comparison fails a release and its copy (${result}):\n${output}")
endif()

quendril_compare(${SCRATCH}/first ${SCRATCH}/other result output)
set(missing)
if(result EQUAL 0)
  list(APPEND missing "a failure")
endif()
if(NOT output MATCHES "the exes differ:\n[^\n]*first/quendril.exe\n[^\n]*other/quendril.exe\n *${byte} +0 +1\n")
  list(APPEND missing "the exes' byte ${byte}")
endif()
string(REGEX REPLACE "([][+.*()^$?!])" "\\\\\\1" entry_pattern "${entry}")
if(NOT output MATCHES "the zips differ:.*\n *${entry_pattern}: date_time ")
  list(APPEND missing "the date of the zips' ${entry}")
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "the comparison of a pair that differs does not report ${missing} "
    "(${result}):\n${output}")
endif()
message(STATUS "the comparison reports the exes' byte ${byte} and the date of ${entry}")
