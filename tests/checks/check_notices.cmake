# Checks that an unpacked Windows zip holds Quendril's licence (LICENSE.txt,
# the repository's LICENSE) and every notice that the code linked into its
# exe asks for (THIRD-PARTY-NOTICES.txt): tools/notices.py works them out
# again from the link's map and Debian's copyright files, and names each one
# the file lacks. The map is the build's, so the zip's exe must be the build's.
# Included by check_package.cmake, or run on a zip:
#   cmake -DPYTHON=... -DOBJDUMP=... -DSOURCE_DIR=... -DBUILD_DIR=...
#         -DZIP=... -DSCRATCH=... -P check_notices.cmake
cmake_minimum_required(VERSION 3.25)

# quendril_check_notices(PYTHON OBJDUMP SOURCE_DIR BUILD_DIR UNPACKED):
# UNPACKED is the folder the zip's files were unpacked into.
function(quendril_check_notices python objdump source_dir build_dir unpacked)
  set(problems)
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
  set(map ${build_dir}/app/quendril.map)
  if(NOT exe)
    list(APPEND problems "the zip holds no quendril.exe")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${exe} ${build_dir}/app/quendril.exe
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND problems "the zip's quendril.exe is not the one ${map} describes")
    endif()
  endif()
  if(NOT notices)
    list(APPEND problems "the zip holds no THIRD-PARTY-NOTICES.txt")
  else()
    execute_process(COMMAND ${python} ${source_dir}/tools/notices.py check --map ${map}
        --own ${source_dir} ${build_dir} --objdump ${objdump} --notices ${notices}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
      list(APPEND problems "${out}")
    endif()
  endif()
  if(problems)
    list(JOIN problems "\n" report)
    message(FATAL_ERROR "the zip lacks notices it must hold:\n${report}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(REMOVE_RECURSE ${SCRATCH})
  file(MAKE_DIRECTORY ${SCRATCH})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${SCRATCH}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ZIP} cannot be unpacked (${result})")
  endif()
  quendril_check_notices(${PYTHON} ${OBJDUMP} ${SOURCE_DIR} ${BUILD_DIR} ${SCRATCH})
  message(STATUS "${ZIP}: Quendril's licence and every notice the link asks for")
endif()
