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
