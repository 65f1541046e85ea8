# Where the exe's DLLs come from. Windows looks for a DLL that is not one of
# its KnownDLLs in the application's folder first, so a DLL of the right name
# left beside the exe would run inside it. The exe closes that door in three
# ways, each for what the others cannot reach:
#  - QuendrilEntry (app/main.cpp) restricts the search to System32 with
#    SetDefaultDllDirectories before anything else runs, for every DLL loaded
#    later, and for whatever those DLLs load in turn;
#  - user32, gdi32, gdiplus and advapi32 (the stack protector's guard) are
#    delay-loaded, so they and their own imports are loaded after that, on
#    first use: under Wine, user32 imports version.dll, which would otherwise
#    be looked for beside the exe before the program's first instruction;
#  - the load configuration's DependentLoadFlags (app/main.cpp) asks Windows
#    10 1607 and later to look for the exe's static imports in System32 only.
#    The two that remain, kernel32 and msvcrt, are KnownDLLs, which Windows
#    never looks for beside the exe anyway: the flag is for a static import
#    that is not one, should it come in. Wine 8 ignores the flag, and takes
#    its own kernel32 and msvcrt whatever lies beside the exe, unless told to
#    prefer the DLL found there, and then it runs before the exe's first
#    instruction, out of the exe's reach.

# quendril_import_names(LIBRARY OUT): the functions a MinGW import library
# (lib*.a) names, from its __imp_ symbols.
function(quendril_import_names library out)
  execute_process(COMMAND ${CMAKE_NM} --defined-only ${library}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CMAKE_NM} could not read ${library}")
  endif()
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+\n" lines "${symbols}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " I __imp_([A-Za-z0-9_]+)\n" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  list(REMOVE_DUPLICATES names)
  if(NOT names)
    message(FATAL_ERROR "${library} names no functions")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# quendril_system_import_library(DLL OUT): the path of MinGW's import library
# for DLL (a name such as "gdiplus"). The delay-import library is made from the
# functions it names when CMake configures the build, so a change of it (a new
# mingw-w64) configures the build again.
function(quendril_system_import_library dll out)
  find_library(QUENDRIL_IMPORT_LIBRARY_${dll} NAMES lib${dll}.a NO_CACHE REQUIRED)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENDRIL_IMPORT_LIBRARY_${dll}})
  set(${out} ${QUENDRIL_IMPORT_LIBRARY_${dll}} PARENT_SCOPE)
endfunction()

# The build's own tool for what GNU ld leaves undone in the exe.
function(quendril_pe_image_tool target out)
  if(NOT QUENDRIL_PYTHON)
    message(FATAL_ERROR "/usr/bin/python3 not found, which completes the exe's load configuration and delay imports: apt-get install python3")
  endif()
  set(tool ${PROJECT_SOURCE_DIR}/tools/pe_image.py)
  # Its steps run after the link: a change of the tool links the target again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${tool})
  set(${out} ${tool} PARENT_SCOPE)
endfunction()

# quendril_delay_import_libraries(TARGET DLL...): every -lDLL of TARGET's link
# (its own, the libraries' it links, the compiler's defaults) finds a
# delay-import library of that name before MinGW's import library. Alone, it
# leaves the descriptors unlisted: quendril_delay_load does the rest.
function(quendril_delay_import_libraries target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_delay_imports)
  file(MAKE_DIRECTORY ${dir})
  # The folder is searched first: a DLL dropped from the list must not stay
  # delay-loaded through a library left there by an earlier build.
  file(GLOB earlier ${dir}/lib*.a)
  foreach(library IN LISTS earlier)
    get_filename_component(name ${library} NAME_WE)
    string(REGEX REPLACE "^lib" "" name ${name})
    if(NOT name IN_LIST ARGN)
      file(REMOVE ${library})
    endif()
  endforeach()
  set(libraries)
  foreach(dll IN LISTS ARGN)
    quendril_system_import_library(${dll} system_library)
    quendril_import_names(${system_library} names)
    list(JOIN names "\n" exports)
    file(CONFIGURE OUTPUT ${dir}/${dll}.def
      CONTENT "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n" @ONLY)
    # Run in the folder, so that dlltool names the descriptor
    # __DELAY_IMPORT_DESCRIPTOR_lib<dll>_a, not after the build's path.
    add_custom_command(OUTPUT ${dir}/lib${dll}.a
      COMMAND ${CMAKE_DLLTOOL} --machine i386:x86-64 --input-def ${dll}.def
              --dllname ${dll}.dll --output-delaylib lib${dll}.a
      DEPENDS ${dir}/${dll}.def
      WORKING_DIRECTORY ${dir}
      VERBATIM)
    list(APPEND libraries ${dir}/lib${dll}.a)
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${libraries})
  add_dependencies(${target} ${target}_delay_imports)
  # GNU ld sorts the .idata$ sections of import libraries by the archive's
  # name as the link found it, so an absolute folder put these before or
  # after MinGW's (/usr/lib/...) as the build folder's path sorts, and two
  # build folders gave two exes. Named from where the link runs (the top
  # build folder with Ninja, the target's with Makefiles), they sort the same
  # from every build folder.
  if(CMAKE_GENERATOR MATCHES "Ninja")
    file(RELATIVE_PATH search ${CMAKE_BINARY_DIR} ${dir})
  else()
    file(RELATIVE_PATH search ${CMAKE_CURRENT_BINARY_DIR} ${dir})
  endif()
  target_link_options(${target} BEFORE PRIVATE -L${search})
  # The list itself is a link input too: with a DLL dropped from it the link
  # command stays the same, and the target must still be linked again.
  list(JOIN ARGN "\n" listed)
  file(CONFIGURE OUTPUT ${dir}/delay_loaded.txt CONTENT "${listed}\n" @ONLY)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libraries} ${dir}/delay_loaded.txt)
endfunction()

# quendril_delay_load(TARGET DLL...): TARGET loads each DLL on its first call
# into it rather than at start-up, and lists them in its delay-import
# directory, as MSVC's /DELAYLOAD and LLD do: the link ends the descriptors'
# table with a null one (delay_import_end.cpp), and after the link
# tools/pe_image.py points data directory 13 at that table (GNU ld 2.40 and
# 2.44 leave it empty). Call it before quendril_release_image, whose strip
# takes away the symbols that step reads.
function(quendril_delay_load target)
  quendril_delay_import_libraries(${target} ${ARGN})
  quendril_pe_image_tool(${target} tool)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_import_end.cpp)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUENDRIL_PYTHON} ${tool} delay-directory $<TARGET_FILE:${target}>
    VERBATIM)
  set_property(TARGET ${target} PROPERTY QUENDRIL_DELAY_LOADED ${ARGN})
endfunction()

# quendril_release_image(TARGET): after the link (and after
# quendril_delay_load's step), the load-configuration directory points at the
# exe's _load_config_used (GNU ld 2.40 and 2.44 leave it empty), then, in a
# Release or MinSizeRel build, everything the exe does not run on goes (the
# symbol table and the DWARF), and last the delay-import address tables are
# made writable again (GNU ld 2.44 makes .idata, which holds them, read-only,
# and the delay-load helper writes them). tools/pe_image.py does all but the strip,
# and works the PE CheckSum out again after each step. GNU strip (2.40 and
# 2.44 alike) writes the time it runs into the PE header unless
# SOURCE_DATE_EPOCH names one; 0, as the link's --no-insert-timestamp leaves
# it, so that the same sources give the same exe.
function(quendril_release_image target)
  get_target_property(delayed ${target} QUENDRIL_DELAY_LOADED)
  if(NOT delayed)
    message(FATAL_ERROR "quendril_release_image(${target}) comes after quendril_delay_load(${target} ...)")
  endif()
  quendril_pe_image_tool(${target} tool)
  # A build for debugging keeps the symbols and DWARF (a backtrace under
  # winedbg names its functions); only the configurations a user is given
  # are stripped. The other steps run in every configuration.
  set(strip ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>)
  set(keep ${CMAKE_COMMAND} -E true)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUENDRIL_PYTHON} ${tool} load-config $<TARGET_FILE:${target}>
    COMMAND "$<IF:$<CONFIG:Release,MinSizeRel>,${strip},${keep}>"
    COMMAND ${QUENDRIL_PYTHON} ${tool} writable-delay-iat $<TARGET_FILE:${target}>
    COMMAND_EXPAND_LISTS
    VERBATIM)
endfunction()
