# The 13 pictures the program loads from its working directory, and a rule
# that keeps a copy of them in a build folder up to date.
set(QUENDRIL_PICTURE_NAMES
  ChessBoard2.bmp
  Pawn.png Knight.png Bishop.png Rook.png Queen.png King.png
  "Pawn White.png" "Knight White.png" "Bishop White.png"
  "Rook White.png" "Queen White.png" "King White.png")
set(QUENDRIL_PICTURE_PATHS)
foreach(name IN LISTS QUENDRIL_PICTURE_NAMES)
  list(APPEND QUENDRIL_PICTURE_PATHS "${PROJECT_SOURCE_DIR}/assets/${name}")
endforeach()

# quendril_copy_pictures(TARGET DIR): TARGET copies each picture into DIR
# whenever the committed picture changes.
function(quendril_copy_pictures target dir)
  set(outputs)
  foreach(name IN LISTS QUENDRIL_PICTURE_NAMES)
    add_custom_command(OUTPUT "${dir}/${name}"
      COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/assets/${name}" "${dir}/${name}"
      DEPENDS "${PROJECT_SOURCE_DIR}/assets/${name}"
      VERBATIM)
    list(APPEND outputs "${dir}/${name}")
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()

# quendril_draw_figures(TARGET SIZE DIR DEFINITION): the generator draws the
# twelve figures at SIZE x SIZE pixels into DIR before TARGET builds, again
# whenever it changes, and TARGET gets DEFINITION as DIR's Windows path (a
# wide string; under Wine the Unix root is drive Z:).
function(quendril_draw_figures target size dir definition)
  find_program(QUENDRIL_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT QUENDRIL_PYTHON)
    message(FATAL_ERROR "/usr/bin/python3 not found, which draws ${target}'s pictures: apt-get install python3-pil")
  endif()
  set(outputs)
  foreach(name IN LISTS QUENDRIL_PICTURE_NAMES)
    if(name MATCHES "\\.png$")
      list(APPEND outputs "${dir}/${name}")
    endif()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${QUENDRIL_PYTHON} "${PROJECT_SOURCE_DIR}/tools/make_pictures.py" --figures ${size} "${dir}"
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/make_pictures.py"
    COMMENT "Drawing the figures at ${size} px"
    VERBATIM)
  add_custom_target(${target}_figures DEPENDS ${outputs})
  add_dependencies(${target} ${target}_figures)
  set(native "${dir}")
  if(native MATCHES "^/")
    set(native "Z:${native}")
  endif()
  string(REPLACE "/" "\\\\" native "${native}")
  target_compile_definitions(${target} PRIVATE "${definition}=L\"${native}\"")
endfunction()
