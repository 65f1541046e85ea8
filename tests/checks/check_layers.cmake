# Fails when a program folder includes a header from a layer above it, or
# from the apparatus around the program (the tests, the benchmark and the
# tools), which no layer may lean on. From the bottom up: graphics (the GDI+
# gateway), model, render, app; the resource identifiers stand on their own.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
set(allowed_graphics graphics)
set(allowed_model graphics model)
set(allowed_render graphics model render)
set(allowed_app graphics model render app resources)
set(allowed_resources resources)
set(layers graphics model render app resources)
set(apparatus tests bench tools)

set(faults "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp"
       "${SOURCE_DIR}/${layer}/*.rc")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()  # beside the including file, in the same layer
      endif()
      string(REGEX REPLACE "/.*$" "" target_folder "${header}")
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
