# Run by CPack once it has written the zip (CPACK_POST_BUILD_SCRIPTS, before
# the zip is copied out of its staging folder): tools/release_zip.py writes
# it again, its entries sorted and dated with the commit's time, so that one
# commit built with one toolchain gives one zip, whoever builds it, wherever
# and whenever.
#
# The time is SOURCE_DATE_EPOCH when it is set; else the time of the commit
# the source folder has checked out (git log), taken when the zip is made;
# else, in a source tree that is no git work tree of its own (or without git),
# 1980-01-01 00:00 UTC, the earliest time a zip holds.
cmake_minimum_required(VERSION 3.25)

set(QUENDRIL_NO_COMMIT_TIME 315532800)

# quendril_commit_time(SOURCE_DIR OUT): the commit's time in seconds since
# 1970, or nothing when SOURCE_DIR is no git work tree of its own.
function(quendril_commit_time source_dir out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CPACK_QUENDRIL_GIT)
    return()
  endif()
  execute_process(COMMAND ${CPACK_QUENDRIL_GIT} -C ${source_dir} rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    return()
  endif()
  # An unpacked source tree inside some other work tree is not that tree's commit.
  file(REAL_PATH ${source_dir} source_dir)
  file(REAL_PATH ${top} top)
  if(NOT top STREQUAL source_dir)
    return()
  endif()
  execute_process(COMMAND ${CPACK_QUENDRIL_GIT} -C ${source_dir} log -1 --format=%ct
    OUTPUT_VARIABLE time RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0 AND time MATCHES "^[0-9]+$")
    set(${out} ${time} PARENT_SCOPE)
  endif()
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: \"${epoch}\"")
  endif()
  set(origin "SOURCE_DATE_EPOCH")
else()
  quendril_commit_time(${CPACK_QUENDRIL_SOURCE_DIR} epoch)
  set(origin "the commit's time")
  if(epoch STREQUAL "")
    set(epoch ${QUENDRIL_NO_COMMIT_TIME})
    set(origin "no commit found in ${CPACK_QUENDRIL_SOURCE_DIR}, so 1980-01-01 00:00 UTC")
  endif()
endif()

foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  if(NOT zip MATCHES "\\.zip$")
    continue()
  endif()
  execute_process(
    COMMAND ${CPACK_QUENDRIL_PYTHON} ${CPACK_QUENDRIL_SOURCE_DIR}/tools/release_zip.py ${zip} ${epoch}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/release_zip.py could not write ${zip} again (${result})")
  endif()
  message(STATUS "${zip}: entries sorted, each dated ${epoch} (${origin})")
endforeach()
