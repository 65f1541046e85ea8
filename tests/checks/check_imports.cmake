# Checks what an exe needs from Windows: only DLLs of System32 that every
# installation has, and from gdiplus.dll only what GDI+ 1.0 exports, whether
# imported at start-up or delay-loaded (the delay imports are read from the
# delay-import directory by pefile, as Windows tools read them, in
# read_delay_imports.py: binutils shows none). A program gets 1.0
# unless its manifest asks for 1.1; calling a 1.1 function there means the
# program does not start at all. Wine exports every version, so only this
# check shows the fault here.
#   cmake -DOBJDUMP=... -DPYTHON=... -DEXE=... -P check_imports.cmake   (or include() it)
cmake_minimum_required(VERSION 3.25)
include_guard(GLOBAL)

# Everything that GDI+ 1.1 added to the flat interface.
set(QUENDRIL_GDIPLUS_1_1
  GdipBitmapApplyEffect GdipBitmapCreateApplyEffect GdipBitmapConvertFormat
  GdipBitmapGetHistogram GdipBitmapGetHistogramSize GdipInitializePalette
  GdipCreateEffect GdipDeleteEffect GdipGetEffectParameterSize GdipGetEffectParameters
  GdipSetEffectParameters GdipDrawImageFX
  GdipConvertToEmfPlus GdipConvertToEmfPlusToFile GdipConvertToEmfPlusToStream
  GdipImageSetAbort GdipGraphicsSetAbort
  GdipFindFirstImageItem GdipFindNextImageItem GdipGetImageItemData)

# The delay imports of `exe`, one "DLL FUNCTION" a line, as pefile reads
# them from its delay-import directory.
function(quendril_read_delay_imports python exe out)
  execute_process(COMMAND ${python} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/read_delay_imports.py ${exe}
    OUTPUT_VARIABLE delayed ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the delay-import directory of ${exe} cannot be read (${result}): ${error}")
  endif()
  set(${out} "${delayed}" PARENT_SCOPE)
endfunction()

function(quendril_check_imports objdump python exe)
  # advapi32 for the stack protector's guard, which GCC's libssp asks of
  # CryptGenRandom (check_image.cmake holds it to that).
  set(allowed advapi32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll user32.dll)
  execute_process(COMMAND ${objdump} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${exe}")
  endif()
  quendril_read_delay_imports(${python} ${exe} delayed)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  string(REGEX MATCHALL "[^\n ]+\\.dll " delayed_dlls "${delayed}")
  if(NOT imports)
    message(FATAL_ERROR "no imports found in ${exe}")
  endif()
  set(dlls)
  foreach(line IN LISTS imports delayed_dlls)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    list(APPEND dlls ${dll})
  endforeach()
  list(REMOVE_DUPLICATES dlls)
  foreach(dll IN LISTS dlls)
    if(NOT dll IN_LIST allowed)
      message(FATAL_ERROR "${exe} imports ${dll}, which is not among the System32 DLLs it may use (${allowed})")
    endif()
  endforeach()

  # The names listed under gdiplus.dll, up to the next blank line, and the
  # delay-loaded ones.
  string(REGEX MATCH "DLL Name: gdiplus.dll[^\n]*\n([^\n]+\n)+" gdiplus "${dump}")
  string(REGEX MATCHALL "Gdip[A-Za-z0-9_]+" functions "${gdiplus}")
  string(REGEX MATCHALL "gdiplus\\.dll Gdip[A-Za-z0-9_]+" delayed_gdiplus "${delayed}")
  string(REPLACE "gdiplus.dll " "" delayed_gdiplus "${delayed_gdiplus}")
  list(APPEND functions ${delayed_gdiplus})
  if(NOT functions)
    message(FATAL_ERROR "no GDI+ functions found among the imports of ${exe}")
  endif()
  foreach(function IN LISTS functions)
    if(function IN_LIST QUENDRIL_GDIPLUS_1_1)
      message(FATAL_ERROR "${exe} imports ${function}, which GDI+ 1.0 does not have")
    endif()
  endforeach()
  list(LENGTH functions count)
  message(STATUS "${count} GDI+ functions imported, all of GDI+ 1.0")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quendril_check_imports(${OBJDUMP} ${PYTHON} ${EXE})
endif()
