# Checks the guards of the exe a Windows user gets, as its PE fields show
# them (read by binutils' objdump and by pefile, not by the build's own tool):
#  - the load configuration's DependentLoadFlags is LOAD_LIBRARY_SEARCH_SYSTEM32
#    (0x800), so that Windows 10 1607 and later look for its static imports
#    in System32 only;
#  - its static imports are kernel32 and msvcrt alone, everything else being
#    delay-loaded after its entry has restricted the search;
#  - its delay-import directory lists user32, gdi32 and gdiplus, as pefile
#    reads it (check_imports.cmake), so that Windows tools see what it loads,
#    and advapi32 for the stack protector's guard and nothing else;
#  - its delay-import address tables, in .idata, are writable;
#  - its CheckSum, where it has one, matches its bytes;
#  - it carries no debug sections;
#  - it keeps ASLR (DYNAMIC_BASE, HIGH_ENTROPY_VA) and DEP (NX_COMPAT), and
#    is marked TERMINAL_SERVER_AWARE.
# Every missing guard is reported, not just the first.
#   cmake -DOBJDUMP=... -DPYTHON=... -DEXE=... -P check_image.cmake   (or include() it)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/check_imports.cmake)

# The bytes at [address, address + length) of the image, as a hex string.
function(quendril_image_bytes objdump exe address length out)
  math(EXPR stop "${address} + ${length}" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND ${objdump} -s --start-address=${address} --stop-address=${stop} ${exe}
    OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  set(hex "")
  if(result EQUAL 0)
    # " 140020000 70000000 00000000 00000000 00000000  p..............."
    string(REGEX MATCHALL "\n [0-9a-f]+ [^\n]+" lines "${dump}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^\n [0-9a-f]+ " "" line "${line}")
      string(SUBSTRING "${line}" 0 35 groups)
      string(REPLACE " " "" groups "${groups}")
      string(APPEND hex "${groups}")
    endforeach()
  endif()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# The little-endian number of `count` bytes at byte `offset` of a hex string.
function(quendril_hex_number hex offset count out)
  set(value "")
  foreach(i RANGE 1 ${count})
    math(EXPR at "2 * (${offset} + ${count} - ${i})")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(APPEND value "${byte}")
  endforeach()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(quendril_check_dependent_load_flags objdump exe dump problems_var)
  set(found ${${problems_var}})
  string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" _ "${dump}")
  set(base ${CMAKE_MATCH_1})
  string(REGEX MATCH "Entry a ([0-9a-fA-F]+) ([0-9a-fA-F]+) Load Configuration Directory" _ "${dump}")
  set(rva ${CMAKE_MATCH_1})
  set(size ${CMAKE_MATCH_2})
  if(NOT base OR NOT rva)
    list(APPEND found "no data directory entry for the load configuration")
  elseif(rva MATCHES "^0+$" OR size MATCHES "^0+$")
    list(APPEND found "no load configuration (DependentLoadFlags)")
  else()
    math(EXPR address "0x${base} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)
    quendril_image_bytes(${objdump} ${exe} ${address} 0x50 hex)
    string(LENGTH "${hex}" length)
    if(NOT length EQUAL 160)
      list(APPEND found "the load configuration at ${address} cannot be read")
    else()
      quendril_hex_number(${hex} 0 4 declared)
      quendril_hex_number(${hex} 0x4E 2 flags)
      math(EXPR shown "${flags}" OUTPUT_FORMAT HEXADECIMAL)
      if(declared LESS 0x50)
        list(APPEND found "the load configuration is ${declared} bytes, too short for DependentLoadFlags")
      elseif(NOT flags EQUAL 0x800)
        list(APPEND found "DependentLoadFlags is ${shown}, not LOAD_LIBRARY_SEARCH_SYSTEM32 (0x800)")
      else()
        message(STATUS "load configuration: ${declared} bytes, DependentLoadFlags ${shown} (LOAD_LIBRARY_SEARCH_SYSTEM32)")
      endif()
    endif()
  endif()
  set(${problems_var} ${found} PARENT_SCOPE)
endfunction()

# What the stack protector's guard is set up with when GCC's libssp provides
# it: advapi32, delay-loaded (app/CMakeLists.txt), with these functions and no
# other. MinGW-w64 11 and later provide the guard themselves, without
# advapi32, so the DLL may be absent from the list.
set(QUENDRIL_GUARD_SET_UP "CryptAcquireContextA;CryptGenRandom;CryptReleaseContext")

# The DLLs that the delay-import directory lists must be the three the exe
# delay-loads, and advapi32 only for the stack protector's guard.
function(quendril_check_delay_directory python exe problems_var)
  set(found ${${problems_var}})
  quendril_read_delay_imports(${python} ${exe} delayed)
  string(REGEX MATCHALL "[^\n ]+ " lines "${delayed}")
  set(dlls)
  foreach(dll IN LISTS lines)
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    list(APPEND dlls ${dll})
  endforeach()
  list(REMOVE_DUPLICATES dlls)
  list(SORT dlls)
  if("advapi32.dll" IN_LIST dlls)
    list(REMOVE_ITEM dlls advapi32.dll)
    string(REGEX MATCHALL "[Aa][Dd][Vv][Aa][Pp][Ii]32\\.[Dd][Ll][Ll] [^\n]+" advapi32 "${delayed}")
    list(TRANSFORM advapi32 REPLACE "^[^ ]+ " "")
    list(SORT advapi32)
    if(NOT advapi32 STREQUAL QUENDRIL_GUARD_SET_UP)
      list(JOIN advapi32 ", " advapi32)
      list(APPEND found "advapi32.dll delay-loaded for ${advapi32}, not for the stack protector's guard alone (CryptAcquireContextA, CryptGenRandom, CryptReleaseContext)")
    endif()
  endif()
  if(NOT dlls STREQUAL "gdi32.dll;gdiplus.dll;user32.dll")
    if(NOT dlls)
      set(dlls "none")
    endif()
    list(JOIN dlls ", " dlls)
    list(APPEND found "delay imports listed in the delay-import directory: ${dlls}, not gdi32.dll, gdiplus.dll and user32.dll")
  endif()
  set(${problems_var} ${found} PARENT_SCOPE)
endfunction()

# A CheckSum, where the image has one, must be its bytes': strip sets it, and
# the steps after strip change bytes. Windows checks it only of drivers, but
# tools that read the exe report a wrong one as a damaged file.
function(quendril_check_checksum python exe problems_var)
  set(found ${${problems_var}})
  execute_process(COMMAND ${python} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/read_checksum.py ${exe}
    OUTPUT_VARIABLE sums ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT sums MATCHES "^(0x[0-9A-F]+) (0x[0-9A-F]+)")
    list(APPEND found "its CheckSum cannot be read (${result}): ${error}")
  elseif(NOT CMAKE_MATCH_1 STREQUAL "0x0" AND NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    list(APPEND found "its CheckSum is ${CMAKE_MATCH_1}, not its bytes' ${CMAKE_MATCH_2}")
  endif()
  set(${problems_var} ${found} PARENT_SCOPE)
endfunction()

function(quendril_check_image objdump python exe)
  execute_process(COMMAND ${objdump} -p -h ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${exe}")
  endif()
  set(problems)

  quendril_check_dependent_load_flags(${objdump} ${exe} "${dump}" problems)
  quendril_check_delay_directory(${python} ${exe} problems)
  quendril_check_checksum(${python} ${exe} problems)

  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  set(static)
  foreach(line IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" dll)
    list(APPEND static ${dll})
  endforeach()
  list(SORT static)
  if(NOT static STREQUAL "kernel32.dll;msvcrt.dll")
    list(JOIN static ", " static)
    list(APPEND problems "static imports ${static}: beside kernel32.dll and msvcrt.dll, they are loaded before the entry can restrict the search")
  endif()

  string(REGEX MATCHALL "\n +[0-9]+ \\.z?debug[a-z_]*" debug "${dump}")
  if(debug)
    string(REGEX REPLACE "\n +[0-9]+ " "" debug "${debug}")
    list(JOIN debug ", " debug)
    list(APPEND problems "debug sections ${debug}")
  endif()

  # The delay-load helper writes the delay-import address tables, in .idata.
  if(dump MATCHES "\n +[0-9]+ \\.idata [^\n]*\n[^\n]*READONLY")
    list(APPEND problems ".idata is read-only: the first call into a delay-loaded DLL faults")
  endif()

  string(REGEX MATCH "DllCharacteristics[ \t]+([0-9a-fA-F]+)" _ "${dump}")
  math(EXPR characteristics "0x${CMAKE_MATCH_1}")
  foreach(flag IN ITEMS "HIGH_ENTROPY_VA 0x20" "DYNAMIC_BASE 0x40" "NX_COMPAT 0x100"
                        "TERMINAL_SERVER_AWARE 0x8000")
    separate_arguments(flag)
    list(GET flag 0 name)
    list(GET flag 1 bit)
    math(EXPR set "${characteristics} & ${bit}")
    if(set EQUAL 0)
      list(APPEND problems "no ${name}")
    endif()
  endforeach()

  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${exe} lacks a guard:\n  ${text}")
  endif()
  message(STATUS "${exe}: static imports kernel32 and msvcrt only, delay imports gdi32, gdiplus and user32 listed (and advapi32 for the stack protector's guard alone), a writable .idata, a CheckSum that matches, no debug sections, DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT, TERMINAL_SERVER_AWARE")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quendril_check_image(${OBJDUMP} ${PYTHON} ${EXE})
endif()
