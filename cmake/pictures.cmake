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

# The generator runs on the build machine, with Debian's Python and Pillow.
find_program(QUENDRIL_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

# quendril_generate(NAME WHAT OUTPUTS INPUTS ARGS...): the target NAME runs
# the generator with ARGS, making OUTPUTS, and again whenever the generator
# or one of the files INPUTS (a list, may be empty) changes. Made once,
# however many targets use what it draws.
function(quendril_generate name what outputs inputs)
  if(TARGET ${name})
    return()
  endif()
  if(NOT QUENDRIL_PYTHON)
    message(FATAL_ERROR "/usr/bin/python3 not found, which draws ${what}: apt-get install python3-pil")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${QUENDRIL_PYTHON} "${PROJECT_SOURCE_DIR}/tools/make_pictures.py" ${ARGN}
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/make_pictures.py" ${inputs}
    COMMENT "Drawing ${what}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${outputs})
endfunction()

# quendril_draw_figures(TARGET SIZE DEFINITION): the generator draws the
# twelve figures at SIZE x SIZE pixels into the build folder's figures-SIZE
# before TARGET builds, and TARGET gets DEFINITION as that folder's Windows
# path.
function(quendril_draw_figures target size definition)
  set(dir "${CMAKE_BINARY_DIR}/figures-${size}")
  set(outputs)
  foreach(name IN LISTS QUENDRIL_PICTURE_NAMES)
    if(name MATCHES "\\.png$")
      list(APPEND outputs "${dir}/${name}")
    endif()
  endforeach()
  quendril_generate(quendril_figures_${size} "the figures at ${size} px" "${outputs}" ""
    --figures ${size} "${dir}")
  add_dependencies(${target} quendril_figures_${size})
  quendril_define_windows_path(${target} ${definition} "${dir}")
endfunction()

# quendril_resize_figures(TARGET SIZE DEFINITION): the same for the shipped
# figures resized to SIZE x SIZE pixels by Pillow's Lanczos filter, as people
# enlarge a set they have, in the build folder's figures-resized-SIZE; made
# again whenever a shipped figure changes too.
function(quendril_resize_figures target size definition)
  set(dir "${CMAKE_BINARY_DIR}/figures-resized-${size}")
  set(outputs)
  set(figures)
  foreach(name IN LISTS QUENDRIL_PICTURE_NAMES)
    if(name MATCHES "\\.png$")
      list(APPEND outputs "${dir}/${name}")
      list(APPEND figures "${PROJECT_SOURCE_DIR}/assets/${name}")
    endif()
  endforeach()
  quendril_generate(quendril_figures_resized_${size} "the shipped figures resized to ${size} px"
    "${outputs}" "${figures}" --resized ${size} "${dir}")
  add_dependencies(${target} quendril_figures_resized_${size})
  quendril_define_windows_path(${target} ${definition} "${dir}")
endfunction()

# quendril_draw_board24(TARGET DEFINITION): the same for the board as a 24-bit
# BMP, in the build folder's board-24bit.
function(quendril_draw_board24 target definition)
  set(dir "${CMAKE_BINARY_DIR}/board-24bit")
  quendril_generate(quendril_board24 "the board as a 24-bit BMP" "${dir}/ChessBoard2.bmp" ""
    --board24 "${dir}")
  add_dependencies(${target} quendril_board24)
  quendril_define_windows_path(${target} ${definition} "${dir}")
endfunction()
