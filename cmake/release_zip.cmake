# Run by CPack once it has written the zip (CPACK_POST_BUILD_SCRIPTS, before
# the zip is copied out of its staging folder): tools/release_zip.py writes
# it again, its entries sorted and dated with the commit's time, so that one
# commit built with one toolchain gives one zip, whoever builds it, wherever
# and whenever.
#
# The time is SOURCE_DATE_EPOCH when it is set. Else, in a source folder
# with a .git of its own (a clone or a worktree), the time of the commit it
# has checked out, as git says it, taken when the zip is made; when git is
# missing or cannot say it, the packing stops with the reason. Else the time
# that `git archive` wrote into cmake/commit_time.txt (export-subst in
# .gitattributes), so that an archive of a commit gives that commit's zip.
# Else (a copy of the sources without .git, where that file still holds its
# placeholder) 1980-01-01 00:00 UTC, the earliest time a zip holds. Only the
# source folder's own .git counts: an archive unpacked inside some other work
# tree is not that tree's commit.
#
# CPACK_QUENDRIL_SOURCE_DIR is the source folder whose time is read; the
# tool that writes the zip is the one beside this script.
cmake_minimum_required(VERSION 3.25)

set(QUENDRIL_NO_COMMIT_TIME 315532800)

# quendril_git_commit_time(SOURCE_DIR OUT): the time of the commit checked out
# in SOURCE_DIR, which has a .git; stops when git cannot say it.
function(quendril_git_commit_time source_dir out)
  if(NOT CPACK_QUENDRIL_GIT)
    message(FATAL_ERROR "${source_dir} has a .git, but git was not found to read the "
      "commit's time: install git (and configure again) or set SOURCE_DATE_EPOCH")
  endif()
  # git refuses a repository that another user owns ("dubious ownership"),
  # as a checkout mounted into a container or CI's build user often is, lest
  # that user's configuration run a program. Whoever builds the folder runs
  # its build scripts already, so that one folder is trusted for this one
  # command, and the user's configuration is left alone; and the one setting
  # that has `git log` run a program of the configuration's choosing
  # (log.showSignature, which runs gpg.program) is turned off for it.
  file(REAL_PATH ${source_dir} real_dir)
  execute_process(
    COMMAND ${CPACK_QUENDRIL_GIT} -c safe.directory=${real_dir} -C ${real_dir}
            log -1 --no-show-signature --format=%ct
    OUTPUT_VARIABLE time ERROR_VARIABLE error RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "git cannot say the time of the commit checked out in "
      "${source_dir} (${result}): ${error}\nSet SOURCE_DATE_EPOCH to date the zip without it.")
  endif()
  set(${out} ${time} PARENT_SCOPE)
endfunction()

# quendril_archive_commit_time(SOURCE_DIR OUT): the time `git archive` wrote in
# SOURCE_DIR's cmake/commit_time.txt, or nothing where the file still holds
# its placeholder (a copy of a checkout, not an archive).
function(quendril_archive_commit_time source_dir out)
  set(${out} "" PARENT_SCOPE)
  set(file ${source_dir}/cmake/commit_time.txt)
  if(NOT EXISTS ${file})
    return()
  endif()
  file(STRINGS ${file} time LIMIT_COUNT 1)
  if(time MATCHES "^[0-9]+$")
    set(${out} ${time} PARENT_SCOPE)
  elseif(NOT time STREQUAL "$Format:%ct$")
    message(FATAL_ERROR "${file} holds neither a commit's time nor its placeholder: \"${time}\"")
  endif()
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: \"${epoch}\"")
  endif()
  set(origin "SOURCE_DATE_EPOCH")
elseif(EXISTS ${CPACK_QUENDRIL_SOURCE_DIR}/.git)
  quendril_git_commit_time(${CPACK_QUENDRIL_SOURCE_DIR} epoch)
  set(origin "the commit's time, from git")
else()
  quendril_archive_commit_time(${CPACK_QUENDRIL_SOURCE_DIR} epoch)
  set(origin "the commit's time, from the archive's cmake/commit_time.txt")
  if(epoch STREQUAL "")
    set(epoch ${QUENDRIL_NO_COMMIT_TIME})
    set(origin "no commit found in ${CPACK_QUENDRIL_SOURCE_DIR}, so 1980-01-01 00:00 UTC")
  endif()
endif()

get_filename_component(tools ${CMAKE_CURRENT_LIST_DIR}/../tools ABSOLUTE)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  if(NOT zip MATCHES "\\.zip$")
    continue()
  endif()
  execute_process(
    COMMAND ${CPACK_QUENDRIL_PYTHON} ${tools}/release_zip.py ${zip} ${epoch}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/release_zip.py could not write ${zip} again (${result})")
  endif()
  message(STATUS "${zip}: entries sorted, each dated ${epoch} (${origin})")
endforeach()
