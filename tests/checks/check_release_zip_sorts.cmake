# tools/release_zip.py must write a zip's entries in their names' order
# whatever order it finds them in, each with the given time: a zip written
# out of order (as a file system may list the files) is first shown to the
# order check, which must reject it, then written again.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DSCRATCH=... -P check_release_zip_sorts.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(zip ${SCRATCH}/unsorted.zip)
set(entries ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py)

# quendril_run(WHAT WANT COMMAND...): runs COMMAND; stops unless its exit
# code is WANT's: 0 for "passes", anything else for "fails".
function(quendril_run what want)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(want STREQUAL "passes" AND NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  elseif(want STREQUAL "fails" AND result EQUAL 0)
    message(FATAL_ERROR "${what} passed:\n${out}")
  endif()
endfunction()

quendril_run("making the unsorted zip" passes
  ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/fixtures/release_pairs.py unsorted ${zip})
quendril_run("the order check of the unsorted zip" fails ${entries} sorted ${zip})
set(epoch 1700000000)
quendril_run("tools/release_zip.py" passes ${PYTHON} ${SOURCE_DIR}/tools/release_zip.py ${zip} ${epoch})
quendril_run("the order check of the zip written again" passes ${entries} sorted ${zip})
quendril_run("the dates of the zip written again" passes ${entries} dated ${zip} ${epoch})
message(STATUS "tools/release_zip.py sorted and dated ${zip}")
