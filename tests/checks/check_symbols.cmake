# Checks that an exe keeps what a debugger names functions by: its COFF
# symbol table, with the entry QuendrilEntry among it, and DWARF sections
# (.debug_info, .debug_line), which Wine's dbghelp reads from a MinGW exe, of
# a version that Wine 8's dbghelp reads (4 at most: in GCC 12's default 5 it
# finds no symbols) for the unit of app/main.cpp. A stripped exe has none.
#   cmake -DOBJDUMP=... -DEXE=... -P check_symbols.cmake
cmake_minimum_required(VERSION 3.25)

function(quendril_check_symbols objdump exe)
  execute_process(COMMAND ${objdump} -h -t ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${exe}")
  endif()
  set(problems)
  foreach(section IN ITEMS .debug_info .debug_line)
    if(NOT dump MATCHES "\n +[0-9]+ \\${section} ")
      list(APPEND problems "no ${section} section")
    endif()
  endforeach()
  if(NOT dump MATCHES " 0x[0-9a-f]+ QuendrilEntry\n")
    list(APPEND problems "no symbol QuendrilEntry in its symbol table")
  endif()
  execute_process(COMMAND ${objdump} --dwarf=info ${exe}
    OUTPUT_VARIABLE dwarf ERROR_QUIET RESULT_VARIABLE result)
  # "Compilation Unit @ ...\n ... Version: N\n ... DW_AT_name : .../app/main.cpp":
  # the version stands a few lines above the unit's name.
  string(FIND "${dwarf}" "/app/main.cpp\n" at)
  set(unit "")
  if(at GREATER 600)
    math(EXPR from "${at} - 600")
    string(SUBSTRING "${dwarf}" ${from} 600 before)
    string(REGEX MATCHALL "Version:[ \t]+[0-9]+" versions "${before}")
    list(POP_BACK versions unit)
    string(REGEX REPLACE "[^0-9]" "" version "${unit}")
  endif()
  if(NOT unit)
    list(APPEND problems "no DWARF unit for app/main.cpp")
  elseif(version GREATER 4)
    list(APPEND problems "DWARF ${version} for app/main.cpp, which Wine 8's dbghelp does not read (4 at most)")
  endif()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${exe} keeps no symbols for a debugger:\n  ${text}")
  endif()
  message(STATUS "${exe}: symbol table with QuendrilEntry, .debug_info and .debug_line, DWARF ${version} for app/main.cpp")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quendril_check_symbols(${OBJDUMP} ${EXE})
endif()
