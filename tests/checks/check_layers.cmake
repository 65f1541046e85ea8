# Fails when a program folder includes a header from a layer above it, or
# from the apparatus around the program (the tests, the benchmark and the
# tools), which no layer may lean on. From the bottom up: graphics (the GDI+
# gateway), model, render, app; the resource identifiers stand on their own.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
#
# Each include is found as the compiler finds it, with the project's one
# include folder (the tree's root): a quoted one beside the including file
# first, then from the root; an angle-bracket one from the root only. So
# <model/game.h> counts as "model/game.h" does, "../app/shell.h" reaches
# app/, and a header the root does not lead to (<windows.h>, <gdiplus.h>,
# <gtest/gtest.h>) is the system's and no layer's.
cmake_minimum_required(VERSION 3.25)

set(allowed_graphics graphics)
set(allowed_model graphics model)
set(allowed_render graphics model render)
set(allowed_app graphics model render app resources)
set(allowed_resources resources)
set(layers graphics model render app resources)
set(apparatus tests bench tools)

cmake_path(SET root NORMALIZE "${SOURCE_DIR}")

# The folder of the tree at whose top the included file lies, in RESULT;
# empty for a file outside the tree or at its root. Windows reads a
# backslash as a separator and a folder's name in any case, so both count.
function(included_folder source header delimiter result)
  string(REPLACE "\\" "/" header "${header}")
  cmake_path(GET source PARENT_PATH beside)
  cmake_path(SET found NORMALIZE "${beside}/${header}")
  if(NOT delimiter STREQUAL "\"" OR NOT EXISTS "${found}")
    cmake_path(SET found NORMALIZE "${root}/${header}")
  endif()
  cmake_path(IS_PREFIX root "${found}" NORMALIZE inside)
  set(folder "")
  if(inside)
    cmake_path(RELATIVE_PATH found BASE_DIRECTORY "${root}" OUTPUT_VARIABLE relative)
    if(relative MATCHES "^([^/]+)/")
      string(TOLOWER "${CMAKE_MATCH_1}" folder)
    endif()
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(layer IN LISTS layers)
  set(patterns "")
  foreach(extension IN ITEMS h hpp hxx inl c cc cpp cxx rc)
    list(APPEND patterns "${SOURCE_DIR}/${layer}/*.${extension}")
  endforeach()
  file(GLOB_RECURSE sources ${patterns})
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "include[ \t]*(\"([^\"]+)\"|<([^>]+)>)")
        continue()
      endif()
      string(SUBSTRING "${CMAKE_MATCH_1}" 0 1 delimiter)
      set(header "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      included_folder("${source}" "${header}" "${delimiter}" target_folder)
      list(FIND layers "${target_folder}" known)
      list(FIND apparatus "${target_folder}" around)
      if(around GREATER -1)
        set(known ${around})
      endif()
      list(FIND allowed_${layer} "${target_folder}" ok)
      if(known GREATER -1 AND ok EQUAL -1)
        file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
        string(APPEND faults "  ${where} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run up a layer or into the apparatus:\n${faults}")
endif()
message(STATUS "Every include runs down the layers")
