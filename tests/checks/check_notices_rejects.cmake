# The notices check must reject a zip that lacks what it checks: fixtures
# made from the package check's zip (ZIP), each with one thing taken away,
# each of which check_notices.cmake must refuse, naming what is missing.
#   cmake -DPYTHON=... -DOBJDUMP=... -DBUILD_DIR=... -DZIP_DIR=... -DSCRATCH=...
#         -P check_notices_rejects.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
file(GLOB zip ${ZIP_DIR}/*.zip)
list(LENGTH zip count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no zip of the package check's in ${ZIP_DIR}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# Each case, its fields split by "|": a name, what zip_entries.py does to the
# zip (drop FILE, or cut FILE LINE), and what the check's refusal must say.
set(cases
  "no-notices|drop|THIRD-PARTY-NOTICES.txt|the zip holds no THIRD-PARTY-NOTICES.txt"
  "no-licence|drop|LICENSE.txt|the zip holds no LICENSE.txt"
  "licence-changed|cut|LICENSE.txt|SOFTWARE.|the zip's LICENSE.txt is not the repository's LICENSE"
  "winpthreads-expat-cut|cut|THIRD-PARTY-NOTICES.txt|included in all copies or substantial portions of the Software.|lacks the notice of mingw-w64-x86-64-dev .*: License \\(expat\\)"
  "rwlock-not-listed|cut|THIRD-PARTY-NOTICES.txt|mingw-w64-libraries/winpthreads/src/rwlock.c|lacks the notice of mingw-w64-x86-64-dev .*: Linked into the exe, under \"Files: mingw-w64-libraries/winpthreads/\\*\""
  "gcc-exception-cut|cut|THIRD-PARTY-NOTICES.txt|GCC RUNTIME LIBRARY EXCEPTION|lacks the notice of g\\+\\+-mingw-w64.*: GCC Runtime Library Exception")

set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 action)
  list(GET fields -1 expected)
  list(SUBLIST fields 2 -1 arguments)
  list(REMOVE_AT arguments -1)
  set(fixture ${SCRATCH}/${name}.zip)
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py ${action} ${zip} ${fixture} ${arguments}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the fixture ${name} could not be made: ${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DPYTHON=${PYTHON} -DOBJDUMP=${OBJDUMP}
      -DSOURCE_DIR=${source_dir} -DBUILD_DIR=${BUILD_DIR} -DZIP=${fixture} -DSCRATCH=${SCRATCH}/${name}
      -P ${CMAKE_CURRENT_LIST_DIR}/check_notices.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(result EQUAL 0)
    list(APPEND failures "${name}: accepted")
  elseif(NOT flat MATCHES "${expected}")
    list(APPEND failures "${name}: refused, but not with \"${expected}\":\n${out}")
  else()
    message(STATUS "${name}: refused")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "the notices check lets through:\n${report}")
endif()
