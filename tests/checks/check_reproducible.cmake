# Checks that one commit gives one exe and one zip: the program is built
# twice from SOURCE_DIR, as a release is (tests off, then `cpack -G ZIP`), in
# two build folders, the second at least 2 s after the first (a zip's times
# go in 2 s steps) and in another time zone; the two exes and the two zips
# must be the same bytes. Every entry of the zip must carry the commit's time
# (SOURCE_DATE_EPOCH unset), and SOURCE_DATE_EPOCH's when it is set.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -DTOOLCHAIN=... -DGENERATOR=... -DMAKE_PROGRAM=...
#         -DPYTHON=... -P check_reproducible.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# quendril_run(WHAT COMMAND...): runs COMMAND, and stops the check with its
# output when it fails.
function(quendril_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
endfunction()

# quendril_release_build(NAME TZ): configures, builds and packs a release in
# SCRATCH/NAME, in time zone TZ, with SOURCE_DATE_EPOCH unset.
function(quendril_release_build name tz)
  set(dir ${SCRATCH}/${name})
  set(env ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH TZ=${tz})
  quendril_run("configuring ${name}" ${env} ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${dir}
    -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release -DQUENDRIL_BUILD_TESTS=OFF)
  quendril_run("building ${name}" ${env} ${CMAKE_COMMAND} --build ${dir})
  quendril_run("packing ${name}" ${env} ${CMAKE_COMMAND} -E chdir ${dir} cpack -G ZIP -B ${dir}/package)
endfunction()

# quendril_same_bytes(WHAT A B DETAIL...): fails, naming WHAT and showing the
# output of DETAIL (a command comparing A and B), when A and B differ.
function(quendril_same_bytes what a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE detail ERROR_VARIABLE detail)
    string(SUBSTRING "${detail}" 0 3000 detail)
    list(APPEND QUENDRIL_DIFFERENCES "${what} differ:\n  ${a}\n  ${b}\n${detail}")
    set(QUENDRIL_DIFFERENCES "${QUENDRIL_DIFFERENCES}" PARENT_SCOPE)
  endif()
endfunction()

# quendril_zip_dated(ZIP EPOCH ORIGIN): fails unless every entry of ZIP is
# dated EPOCH.
function(quendril_zip_dated zip epoch origin)
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py dated ${zip} ${epoch}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(SUBSTRING "${out}" 0 2000 out)
    list(APPEND QUENDRIL_DIFFERENCES "the zip's entries do not carry ${origin} (${epoch}):\n${out}")
    set(QUENDRIL_DIFFERENCES "${QUENDRIL_DIFFERENCES}" PARENT_SCOPE)
  endif()
endfunction()

quendril_release_build(first UTC0)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 2)
quendril_release_build(second XST-14)

set(first ${SCRATCH}/first)
set(second ${SCRATCH}/second)
file(GLOB first_zip ${first}/package/*.zip)
file(GLOB second_zip ${second}/package/*.zip)
if(NOT first_zip OR NOT second_zip)
  message(FATAL_ERROR "cpack made no zip in ${first}/package or ${second}/package")
endif()

set(QUENDRIL_DIFFERENCES)
quendril_same_bytes("the exes" ${first}/app/quendril.exe ${second}/app/quendril.exe
  cmp -l ${first}/app/quendril.exe ${second}/app/quendril.exe)
quendril_same_bytes("the zips" ${first_zip} ${second_zip}
  ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py compare ${first_zip} ${second_zip})

# The commit's time, as git gives it for SOURCE_DIR's own work tree; 1980-01-01
# 00:00 UTC, the earliest a zip holds, for a source tree that is none.
set(commit_time 315532800)
set(origin "1980-01-01 00:00 UTC, as ${SOURCE_DIR} is no git work tree of its own")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH ${SOURCE_DIR} source)
  if(result EQUAL 0)
    file(REAL_PATH ${top} top)
  endif()
  if(result EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(origin "the commit's time")
  endif()
endif()
quendril_zip_dated(${first_zip} ${commit_time} "${origin}")

# SOURCE_DATE_EPOCH, when it is set, is the time written.
set(epoch 1700000000)
set(third ${SCRATCH}/third)
quendril_run("packing with SOURCE_DATE_EPOCH" ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
  ${CMAKE_COMMAND} -E chdir ${second} cpack -G ZIP -B ${third})
file(GLOB third_zip ${third}/*.zip)
quendril_zip_dated("${third_zip}" ${epoch} "SOURCE_DATE_EPOCH")

if(QUENDRIL_DIFFERENCES)
  list(JOIN QUENDRIL_DIFFERENCES "\n" report)
  message(FATAL_ERROR "the release is not reproducible:\n${report}")
endif()
message(STATUS "one commit, two builds: the same exe and the same zip (${first_zip})")
