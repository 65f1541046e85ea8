# Checks that one commit gives one exe and one zip, whoever builds it and
# wherever. The program is built twice, as a release is (tests off, then
# `cpack -G ZIP`), and the two exes and the two zips must be the same bytes:
#   - the first from SOURCE_DIR, under umask 022, in time zone UTC0;
#   - the second at least 2 s later (a zip's times go in 2 s steps), in a
#     time zone 14 hours away, under umask 077, from a copy of SOURCE_DIR's
#     working tree (changes not committed included) at another path with a
#     space in it, on another file system where there is one (tmpfs, which
#     lists a folder's files in another order), with a .git of its own at
#     the same commit; when the check runs as root that copy belongs to
#     another user, so that git calls it "dubious ownership".
# Then CPack packs the first build's files again for other source folders,
# since only the commit's time comes from there: a `git archive` of HEAD
# must give the first zip, a copy without .git must be dated 1980, a .git
# that git cannot read, or git missing, must stop the packing. Every entry
# of the zip must come in its name's order and carry the commit's time
# (SOURCE_DATE_EPOCH unset), and SOURCE_DATE_EPOCH's when it is set.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -DTOOLCHAIN=... -DGENERATOR=... -DMAKE_PROGRAM=...
#         -DPYTHON=... -P check_reproducible.cmake
# The comparison alone, of two folders each holding a quendril.exe and a zip:
#   cmake -DCOMPARE="FOLDER;FOLDER" -DPYTHON=... -P check_reproducible.cmake
cmake_minimum_required(VERSION 3.25)

set(QUENDRIL_NO_COMMIT_TIME 315532800)

# quendril_fail(MESSAGE...): stops the check, leaving nothing on the other
# file system.
function(quendril_fail)
  if(QUENDRIL_ELSEWHERE)
    file(REMOVE_RECURSE ${QUENDRIL_ELSEWHERE})
  endif()
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# quendril_run(WHAT COMMAND...): runs COMMAND, and stops the check with its
# output when it fails.
function(quendril_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    quendril_fail("${what} failed (${result}):\n${out}")
  endif()
endfunction()

# quendril_note(WHAT...): notes a difference, which quendril_report shows.
function(quendril_note)
  string(JOIN "" text ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUENDRIL_DIFFERENCES "${text}")
endfunction()

# quendril_same_bytes(WHAT A B DETAIL...): notes, naming WHAT and showing the
# output of DETAIL (a command comparing A and B), when A and B differ.
function(quendril_same_bytes what a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE detail ERROR_VARIABLE detail)
    string(SUBSTRING "${detail}" 0 3000 detail)
    quendril_note("${what} differ:\n  ${a}\n  ${b}\n${detail}")
  endif()
endfunction()

# quendril_zip_says(WHY COMMAND ZIP ARGS...): notes what `zip_entries.py
# COMMAND ZIP ARGS...` names, with WHY before it.
function(quendril_zip_says why command zip)
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py ${command} ${zip} ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(SUBSTRING "${out}" 0 2000 out)
    quendril_note("${why}:\n${out}")
  endif()
endfunction()

# quendril_compare(EXE ZIP EXE ZIP): notes where the two exes or the two zips
# differ, and a zip whose entries are out of order.
function(quendril_compare exe_a zip_a exe_b zip_b)
  quendril_same_bytes("the exes" ${exe_a} ${exe_b} cmp -l ${exe_a} ${exe_b})
  quendril_same_bytes("the zips" ${zip_a} ${zip_b}
    ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py compare ${zip_a} ${zip_b})
  foreach(zip IN ITEMS ${zip_a} ${zip_b})
    quendril_zip_says("the zip's entries are not in their names' order" sorted ${zip})
  endforeach()
endfunction()

# quendril_report(WHAT): stops with every difference noted, if any.
function(quendril_report what)
  get_property(differences GLOBAL PROPERTY QUENDRIL_DIFFERENCES)
  if(differences)
    list(JOIN differences "\n" report)
    # Indented, CMake shows each line as it is, rather than wrapping it.
    string(REPLACE "\n" "\n  " report "  ${report}")
    quendril_fail("${what}:\n${report}")
  endif()
endfunction()

# quendril_one_zip(FOLDER OUT): the one zip in FOLDER.
function(quendril_one_zip folder out)
  file(GLOB zips ${folder}/*.zip)
  list(LENGTH zips count)
  if(NOT count EQUAL 1)
    quendril_fail("no one zip in ${folder}: ${zips}")
  endif()
  set(${out} ${zips} PARENT_SCOPE)
endfunction()

if(DEFINED COMPARE)
  list(GET COMPARE 0 first)
  list(GET COMPARE 1 second)
  quendril_one_zip(${first} first_zip)
  quendril_one_zip(${second} second_zip)
  quendril_compare(${first}/quendril.exe ${first_zip} ${second}/quendril.exe ${second_zip})
  quendril_report("the two releases are not the same")
  message(STATUS "the same exe and the same zip: ${first}, ${second}")
  return()
endif()

# quendril_git(OUT DIR ARGS...): git's output for ARGS in DIR, which may
# belong to another user; stops when git fails.
function(quendril_git out dir)
  file(REAL_PATH ${dir} real_dir)
  execute_process(COMMAND ${GIT} -c safe.directory=${real_dir} -c core.quotePath=false
                          -C ${real_dir} ${ARGN}
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    quendril_fail("git ${ARGN} failed in ${dir} (${result}): ${error}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# quendril_release_build(NAME SOURCE BUILD TZ UMASK): configures, builds and
# packs a release of SOURCE in BUILD, in time zone TZ, under UMASK, with
# SOURCE_DATE_EPOCH unset.
function(quendril_release_build name source dir tz umask)
  set(env ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH TZ=${tz}
          sh -c "umask ${umask} && exec \"$@\"" umask)
  quendril_run("configuring ${name}" ${env} ${CMAKE_COMMAND} -S ${source} -B ${dir}
    -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release -DQUENDRIL_BUILD_TESTS=OFF)
  quendril_run("building ${name}" ${env} ${CMAKE_COMMAND} --build ${dir})
  quendril_run("packing ${name}" ${env} ${CMAKE_COMMAND} -E chdir ${dir} cpack -G ZIP -B ${dir}/package)
endfunction()

# quendril_pack_for(SOURCE OUT RESULT OUTPUT [ARGS...]): packs the first
# build's files again into OUT, its zip dated as for the source folder
# SOURCE, with SOURCE_DATE_EPOCH unset and ARGS given to cpack; RESULT and
# OUTPUT are cpack's.
function(quendril_pack_for source out result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
            ${CMAKE_COMMAND} -E chdir ${first} cpack -G ZIP -B ${out}
            -D CPACK_QUENDRIL_SOURCE_DIR=${source} ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# quendril_packed_zip(WHAT SOURCE OUT ZIP): the zip that packing the first
# build for SOURCE writes into OUT; the check fails, naming WHAT, where the
# packing does.
function(quendril_packed_zip what source out zip_var)
  quendril_pack_for(${source} ${out} result output)
  if(NOT result EQUAL 0)
    quendril_fail("packing for ${what} failed (${result}):\n${output}")
  endif()
  quendril_one_zip(${out} zip)
  set(${zip_var} ${zip} PARENT_SCOPE)
endfunction()

# quendril_copy_tree(SOURCE COPY): copies SOURCE's working tree as it is
# (changes not committed included, what git ignores left out), or all of it
# but build/ where it is no git work tree.
function(quendril_copy_tree source copy)
  file(MAKE_DIRECTORY ${copy})
  if(NOT EXISTS ${source}/.git)
    file(COPY ${source}/ DESTINATION ${copy} PATTERN build EXCLUDE)
    return()
  endif()
  quendril_git(listing ${source} ls-files --cached --others --exclude-standard)
  string(REPLACE "\n" ";" files "${listing}")
  foreach(path IN LISTS files)
    if(EXISTS ${source}/${path} AND NOT IS_DIRECTORY ${source}/${path})
      get_filename_component(folder ${copy}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(COPY_FILE ${source}/${path} ${copy}/${path})
    endif()
  endforeach()
endfunction()

# quendril_other_file_system(SCRATCH OUT): a folder on tmpfs when /dev/shm is
# one with room for a build, else one in SCRATCH (said either way).
function(quendril_other_file_system scratch out)
  string(MD5 key ${scratch})
  set(place /dev/shm/quendril-reproducible-${key})
  execute_process(COMMAND stat -f -c %T /dev/shm OUTPUT_VARIABLE type
    RESULT_VARIABLE type_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND df -Pk /dev/shm OUTPUT_VARIABLE df
    RESULT_VARIABLE df_result ERROR_QUIET)
  set(free 0)
  if(df MATCHES "\n[^ ]+ +[0-9]+ +[0-9]+ +([0-9]+)")
    set(free ${CMAKE_MATCH_1})
  endif()
  if(type_result EQUAL 0 AND type STREQUAL "tmpfs" AND free GREATER 524288)
    message(STATUS "the second build is on tmpfs, in ${place}")
  else()
    set(place ${scratch}/elsewhere)
    message(STATUS "/dev/shm is no tmpfs with 512 MB free (\"${type}\", ${free} kB): "
      "the second build is on the first one's file system, in ${place}")
  endif()
  set(${out} ${place} PARENT_SCOPE)
endfunction()

# quendril_owned_by_another(DIR): when the check runs as root, gives DIR to
# another user (nobody's uid), and makes sure git then refuses it.
function(quendril_owned_by_another dir)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT uid STREQUAL "0")
    message(STATUS "not root: the copy is not given to another user, so the "
      "case of a checkout that another user owns is not checked")
    return()
  endif()
  quendril_run("giving ${dir} to uid 65534" chown -R 65534:65534 ${dir})
  execute_process(COMMAND ${GIT} -C ${dir} log -1 --format=%ct
    OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE result)
  if(result EQUAL 0 OR NOT error MATCHES "dubious ownership")
    message(STATUS "git reads ${dir} although uid 65534 owns it (safe.directory set?): "
      "the case of a checkout that another user owns is not checked")
  else()
    message(STATUS "uid 65534 owns the second build's sources: git says \"dubious ownership\"")
  endif()
endfunction()

find_program(GIT git)
file(REAL_PATH ${SOURCE_DIR} SOURCE_DIR)
set(is_work_tree OFF)
if(EXISTS ${SOURCE_DIR}/.git)
  if(NOT GIT)
    quendril_fail("${SOURCE_DIR} has a .git, but git was not found")
  endif()
  set(is_work_tree ON)
endif()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
quendril_other_file_system(${SCRATCH} elsewhere)
file(REMOVE_RECURSE ${elsewhere})
set(QUENDRIL_ELSEWHERE ${elsewhere})
set(first ${SCRATCH}/first)
set(second ${elsewhere}/build)

quendril_release_build(first ${SOURCE_DIR} ${first} UTC0 022)
quendril_one_zip(${first}/package first_zip)

# The commit's time as git gives it for SOURCE_DIR, when it has a .git; as
# `git archive` wrote it; else 1980-01-01 00:00 UTC, the earliest a zip holds.
set(commit_time ${QUENDRIL_NO_COMMIT_TIME})
set(origin "1980-01-01 00:00 UTC, as ${SOURCE_DIR} is no git work tree nor an archive")
file(STRINGS ${SOURCE_DIR}/cmake/commit_time.txt archived LIMIT_COUNT 1)
if(is_work_tree)
  quendril_git(commit_time ${SOURCE_DIR} log -1 --format=%ct)
  set(origin "the commit's time")
elseif(archived MATCHES "^[0-9]+$")
  set(commit_time ${archived})
  set(origin "the archived commit's time")
endif()
quendril_zip_says("the zip's entries do not carry ${origin} (${commit_time})"
  dated ${first_zip} ${commit_time})

# A copy without .git, inside the build folder (and so inside the work tree,
# where the build folder is in it), is no commit of its own.
set(copy "${SCRATCH}/copy without git")
quendril_copy_tree(${SOURCE_DIR} ${copy})
quendril_packed_zip("a copy without .git" ${copy} ${SCRATCH}/packed_copy copy_zip)
quendril_zip_says("the zip of a copy without .git is not dated 1980-01-01 00:00 UTC"
  dated ${copy_zip} ${QUENDRIL_NO_COMMIT_TIME})

# The second build's sources: that copy at another path, with a space in it,
# with a clone's .git at SOURCE_DIR's commit (objects shared, not copied).
set(source "${elsewhere}/quendril source")
file(MAKE_DIRECTORY ${elsewhere})
file(COPY ${copy}/ DESTINATION ${source})
if(is_work_tree)
  quendril_git(head ${SOURCE_DIR} rev-parse HEAD)
  quendril_run("cloning ${SOURCE_DIR}" ${GIT} -c safe.directory=${SOURCE_DIR}
    clone --quiet --shared --no-checkout ${SOURCE_DIR} ${elsewhere}/clone)
  quendril_run("detaching the clone at ${head}"
    ${GIT} -C ${elsewhere}/clone update-ref --no-deref HEAD ${head})
  file(RENAME ${elsewhere}/clone/.git ${source}/.git)
  file(REMOVE_RECURSE ${elsewhere}/clone)
  quendril_owned_by_another(${source})
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 2)
quendril_release_build(second ${source} ${second} XST-14 077)
quendril_one_zip(${second}/package second_zip)
quendril_compare(${first}/app/quendril.exe ${first_zip} ${second}/app/quendril.exe ${second_zip})

if(is_work_tree)
  # A `git archive` of the commit: its cmake/commit_time.txt says the time.
  set(archive ${SCRATCH}/archive)
  file(MAKE_DIRECTORY ${archive})
  quendril_git(ignored ${SOURCE_DIR} archive --format=tar -o ${SCRATCH}/archive.tar HEAD)
  quendril_run("unpacking the archive" ${CMAKE_COMMAND} -E chdir ${archive}
    ${CMAKE_COMMAND} -E tar xf ${SCRATCH}/archive.tar)
  quendril_packed_zip("the archive of HEAD" ${archive} ${SCRATCH}/packed_archive archive_zip)
  quendril_same_bytes("the zips of the clone and of an archive of its commit"
    ${first_zip} ${archive_zip}
    ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_entries.py compare ${first_zip} ${archive_zip})

  # Where a .git is, the commit's time comes from git or not at all.
  quendril_pack_for(${source} ${SCRATCH}/packed_without_git result output
    -D CPACK_QUENDRIL_GIT=)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  if(result EQUAL 0 OR NOT flat MATCHES "git was not found")
    quendril_note("packing a tree with a .git but no git did not stop for it (${result}):\n${output}")
  endif()
endif()
set(broken ${SCRATCH}/broken_git)
file(WRITE ${broken}/.git "gitdir: ${SCRATCH}/no_such_repository\n")
quendril_pack_for(${broken} ${SCRATCH}/packed_broken result output)
# CMake wraps the message as the paths' lengths fall: it is matched as one line.
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(result EQUAL 0 OR NOT flat MATCHES "git cannot say.*not a git repository")
  quendril_note("packing a tree whose .git git cannot read did not stop with git's reason (${result}):\n${output}")
endif()

# SOURCE_DATE_EPOCH, when it is set, is the time written.
set(epoch 1700000000)
set(third ${SCRATCH}/third)
quendril_run("packing with SOURCE_DATE_EPOCH" ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
  ${CMAKE_COMMAND} -E chdir ${first} cpack -G ZIP -B ${third})
quendril_one_zip(${third} third_zip)
quendril_zip_says("the zip's entries do not carry SOURCE_DATE_EPOCH (${epoch})"
  dated ${third_zip} ${epoch})

quendril_report("the release is not reproducible")
file(REMOVE_RECURSE ${elsewhere})
message(STATUS "one commit, two builds: the same exe and the same zip (${first_zip})")
