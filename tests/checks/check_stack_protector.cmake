# Checks that an exe was built with the stack protector, from its link's map
# (GNU ld's -Map): code compiled with -fstack-protector-strong calls
# __stack_chk_fail when a canary was overwritten and reads the guard
# __stack_chk_guard, and the link takes an archive member for one of them
# (GCC's libssp.a(ssp.o), or MinGW-w64's own in libmingwex from version 11
# on). Without the protector nothing asks for either, whatever libraries the
# link is given. The stripped exe keeps no names to read this from.
#   cmake -DMAP=... -P check_stack_protector.cmake
cmake_minimum_required(VERSION 3.25)

function(quendril_check_stack_protector map)
  if(NOT EXISTS ${map})
    message(FATAL_ERROR "no link map ${map}")
  endif()
  file(READ ${map} text)
  string(FIND "${text}" "Archive member included to satisfy reference by file (symbol)" start)
  if(start LESS 0)
    message(FATAL_ERROR "${map} lists no archive members: is it GNU ld's -Map output?")
  endif()
  # "ARCHIVE(MEMBER)   FILE (SYMBOL)", on one line or, after a long name, on
  # two: the member, and what asked for it.
  string(REGEX MATCH "\n([^ \n][^\n]*\\([^)\n]+\\))[ \t\n]+([^ \n][^\n]*) \\((__stack_chk_(fail|guard))\\)\n"
         taken "${text}")
  if(NOT taken)
    message(FATAL_ERROR "${map}: no stack protector: the link took nothing for __stack_chk_fail or __stack_chk_guard")
  endif()
  message(STATUS "stack protector: ${CMAKE_MATCH_1} taken for ${CMAKE_MATCH_3}, asked for by ${CMAKE_MATCH_2}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quendril_check_stack_protector(${MAP})
endif()
