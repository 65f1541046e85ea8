# The notices check must reject what it checks for: fixtures made from the
# package check's zip (ZIP_DIR), each with one thing taken away or changed,
# and from the build's link map and the committed parts list, each with one
# thing added or taken away; check_notices.cmake must refuse each, naming
# what is wrong.
#   cmake -DPYTHON=... -DBUILD_DIR=... -DZIP_DIR=... -DSCRATCH=...
#         -DGROUP=zip|link -P check_notices_rejects.cmake
# GROUP chooses the zip's cases or those of the link and the parts list.
cmake_minimum_required(VERSION 3.25)

get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
file(GLOB zip ${ZIP_DIR}/*.zip)
list(LENGTH zip count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no zip of the package check's in ${ZIP_DIR}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(map ${BUILD_DIR}/app/quendril.map)
set(parts ${source_dir}/legal/linked-parts.txt)

# A map that takes, besides the exe's own link, archive members and an
# object file that no line of the parts list covers.
file(READ ${map} text)
set(header "Archive member included to satisfy reference by file (symbol)\n\n")
string(FIND "${text}" "${header}" at)
if(at LESS 0)
  message(FATAL_ERROR "${map} has no list of archive members")
endif()
# The member of a Windows path is one too, as a build on Windows names it.
string(REPLACE "${header}" "${header}/usr/lib/foo/libfoo.a(bar.o)\n                              app/CMakeFiles/quendril.dir/main.cpp.obj (bar)\nC:/msys64/ucrt64/lib/libfoo.a(baz.o)\n                              app/CMakeFiles/quendril.dir/main.cpp.obj (baz)\n"
  text "${text}")
string(APPEND text "LOAD /usr/lib/foo/crtfoo.o\n")
file(WRITE ${SCRATCH}/uncovered.map "${text}")

# Parts lists: without winpthreads' rwlock.c, which the exe links; and with
# a part that the notices do not have.
file(READ ${parts} text)
string(REGEX REPLACE "\n[^\n]*libwinpthread_la-rwlock[^\n]*" "" cut "${text}")
if(cut STREQUAL text)
  message(FATAL_ERROR "${parts} has no line for winpthreads' rwlock.c")
endif()
file(WRITE ${SCRATCH}/no-rwlock.txt "${cut}")
file(WRITE ${SCRATCH}/unknown-part.txt "${text}crtfoo.o bsd-foo\n")

# Each case, its fields split by "|": a name, what zip_entries.py does to the
# zip (keep, drop FILE, or cut FILE LINE), the map and the parts list the
# check reads, and what the check's refusal must say.
set(reviewed "the zip's THIRD-PARTY-NOTICES.txt is not the reviewed [^ ]*/legal/THIRD-PARTY-NOTICES.txt")
set(zip_cases
  "no-notices|drop|THIRD-PARTY-NOTICES.txt|${map}|${parts}|the zip holds no THIRD-PARTY-NOTICES.txt"
  "no-licence|drop|LICENSE.txt|${map}|${parts}|the zip holds no LICENSE.txt"
  "licence-changed|cut|LICENSE.txt|SOFTWARE.|${map}|${parts}|the zip's LICENSE.txt is not the repository's LICENSE"
  "winpthreads-expat-cut|cut|THIRD-PARTY-NOTICES.txt|included in all copies or substantial portions of the Software.|${map}|${parts}|${reviewed}"
  "lockless-cut|cut|THIRD-PARTY-NOTICES.txt|Copyright: 2010 Lockless Inc.|${map}|${parts}|${reviewed}"
  "gcc-exception-cut|cut|THIRD-PARTY-NOTICES.txt|GCC RUNTIME LIBRARY EXCEPTION|${map}|${parts}|${reviewed}"
  "demangler-exception-cut|cut|THIRD-PARTY-NOTICES.txt|Free Software Foundation gives you unlimited permission to link the|${map}|${parts}|${reviewed}")
set(link_cases
  "uncovered-member|keep|${SCRATCH}/uncovered.map|${parts}|no line of [^ ]* covers [^:]*: /usr/lib/foo/crtfoo.o /usr/lib/foo/libfoo.a\\(bar.o\\) C:/msys64/ucrt64/lib/libfoo.a\\(baz.o\\)$"
  "rwlock-not-listed|keep|${map}|${SCRATCH}/no-rwlock.txt|no line of [^ ]* covers [^:]*: [^ ]*/libpthread.a\\(libwinpthread_la-rwlock.o\\)$"
  "unknown-part|keep|${map}|${SCRATCH}/unknown-part.txt|unknown-part.txt names the part \\[bsd-foo\\], which [^ ]*/legal/THIRD-PARTY-NOTICES.txt does not have")

set(failures)
if(NOT DEFINED ${GROUP}_cases)
  message(FATAL_ERROR "GROUP is zip or link, not \"${GROUP}\"")
endif()
foreach(case IN LISTS ${GROUP}_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 action)
  list(GET fields -3 case_map)
  list(GET fields -2 case_parts)
  list(GET fields -1 expected)
  list(SUBLIST fields 2 -1 arguments)
  list(REMOVE_AT arguments -1 -2 -3)
  set(fixture ${SCRATCH}/${name}.zip)
  if(action STREQUAL "keep")
    configure_file(${zip} ${fixture} COPYONLY)
  else()
    execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py ${action} ${zip} ${fixture} ${arguments}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the fixture ${name} could not be made: ${out}")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DPYTHON=${PYTHON} -DSOURCE_DIR=${source_dir}
      -DBUILD_DIR=${BUILD_DIR} -DZIP=${fixture} -DMAP=${case_map} -DPARTS=${case_parts}
      -DSCRATCH=${SCRATCH}/${name} -P ${CMAKE_CURRENT_LIST_DIR}/check_notices.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake's message box breaks lines and indents them: read it as one line.
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  string(REGEX REPLACE " *Call Stack.*" "" flat "${flat}")
  string(STRIP "${flat}" flat)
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
