# Checks that an unpacked Windows zip holds Quendril's licence (LICENSE.txt,
# the repository's LICENSE) and the notices of the code of others linked into
# its exe (THIRD-PARTY-NOTICES.txt), byte for byte the reviewed text
# legal/THIRD-PARTY-NOTICES.txt; and that the link's map takes no code that
# legal/linked-parts.txt leaves uncovered by that text (tools/linked_parts.py).
# The map is the build's, so the zip's exe must be the build's.
# Included by check_package.cmake, or run on a zip:
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DBUILD_DIR=... -DZIP=... -DSCRATCH=...
#         [-DMAP=...] [-DPARTS=...] -P check_notices.cmake
# MAP and PARTS stand in for the build's map and the committed parts list, to
# show the check a link or a list it must refuse.
cmake_minimum_required(VERSION 3.25)

# quendril_check_notices(PYTHON SOURCE_DIR BUILD_DIR UNPACKED MAP PARTS):
# UNPACKED is the folder the zip's files were unpacked into.
function(quendril_check_notices python source_dir build_dir unpacked map parts)
  set(problems)
  set(reviewed ${source_dir}/legal/THIRD-PARTY-NOTICES.txt)
  file(GLOB_RECURSE licence ${unpacked}/LICENSE.txt)
  file(GLOB_RECURSE notices ${unpacked}/THIRD-PARTY-NOTICES.txt)
  file(GLOB_RECURSE exe ${unpacked}/quendril.exe)
  if(NOT licence)
    list(APPEND problems "the zip holds no LICENSE.txt")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${licence} ${source_dir}/LICENSE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND problems "the zip's LICENSE.txt is not the repository's LICENSE")
    endif()
  endif()
  if(NOT exe)
    list(APPEND problems "the zip holds no quendril.exe")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${exe} ${build_dir}/app/quendril.exe
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND problems "the zip's quendril.exe is not the one ${build_dir}/app/quendril.map describes")
    endif()
  endif()
  if(NOT notices)
    list(APPEND problems "the zip holds no THIRD-PARTY-NOTICES.txt")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${notices} ${reviewed}
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND problems "the zip's THIRD-PARTY-NOTICES.txt is not the reviewed ${reviewed}")
    endif()
  endif()
  execute_process(COMMAND ${python} ${source_dir}/tools/linked_parts.py ${map} ${parts} ${reviewed}
      --own ${source_dir} ${build_dir}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    list(APPEND problems "${out}")
  endif()
  if(problems)
    list(JOIN problems "\n" report)
    message(FATAL_ERROR "the zip's licence and notices fail their check:\n${report}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED MAP)
    set(MAP ${BUILD_DIR}/app/quendril.map)
  endif()
  if(NOT DEFINED PARTS)
    set(PARTS ${SOURCE_DIR}/legal/linked-parts.txt)
  endif()
  file(REMOVE_RECURSE ${SCRATCH})
  file(MAKE_DIRECTORY ${SCRATCH})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${SCRATCH}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ZIP} cannot be unpacked (${result})")
  endif()
  quendril_check_notices(${PYTHON} ${SOURCE_DIR} ${BUILD_DIR} ${SCRATCH} ${MAP} ${PARTS})
  message(STATUS "${ZIP}: Quendril's licence and the reviewed notices, which cover the link")
endif()
