# Checks what an exe needs from Windows: only DLLs that every installation
# has, and from gdiplus.dll only what GDI+ 1.0 exports. A program gets 1.0
# unless its manifest asks for 1.1; calling a 1.1 function there means the
# program does not start at all. Wine exports every version, so only this
# check shows the fault here.
#   cmake -DOBJDUMP=... -DEXE=... -P check_imports.cmake   (or include() it)
cmake_minimum_required(VERSION 3.25)

# Everything that GDI+ 1.1 added to the flat interface.
set(QUENDRIL_GDIPLUS_1_1
  GdipBitmapApplyEffect GdipBitmapCreateApplyEffect GdipBitmapConvertFormat
  GdipBitmapGetHistogram GdipBitmapGetHistogramSize GdipInitializePalette
  GdipCreateEffect GdipDeleteEffect GdipGetEffectParameterSize GdipGetEffectParameters
  GdipSetEffectParameters GdipDrawImageFX
  GdipConvertToEmfPlus GdipConvertToEmfPlusToFile GdipConvertToEmfPlusToStream
  GdipImageSetAbort GdipGraphicsSetAbort
  GdipFindFirstImageItem GdipFindNextImageItem GdipGetImageItemData)

function(quendril_check_imports objdump exe)
  set(allowed gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll user32.dll)
  execute_process(COMMAND ${objdump} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${exe}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  if(NOT imports)
    message(FATAL_ERROR "no imports found in ${exe}")
  endif()
  foreach(line IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST allowed)
      message(FATAL_ERROR "${exe} imports ${dll}, which a stock Windows may lack")
    endif()
  endforeach()

  # The names listed under gdiplus.dll, up to the next blank line.
  string(REGEX MATCH "DLL Name: gdiplus.dll[^\n]*\n([^\n]+\n)+" gdiplus "${dump}")
  string(REGEX MATCHALL "Gdip[A-Za-z0-9_]+" functions "${gdiplus}")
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
  quendril_check_imports(${OBJDUMP} ${EXE})
endif()
