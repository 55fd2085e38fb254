# qelmar_resources(<target> <script> [PICTURES list [DRAWN_BY generator]] [DEPENDS file...]):
# compiles a resource script with tools/rescomp at build time into the target's resource table.
# With PICTURES, the picture generator (tools/rescomp/pictures.py unless DRAWN_BY names another
# that takes the same arguments) first draws the pictures of the list and writes "pictures.rc",
# which the script includes. The target defines the "ModuleResourceTable" export over kModuleResources
# (the generated resources.inc).
enable_language(ASM)
function(qelmar_resources target script)
  cmake_parse_arguments(ARG "" "PICTURES;DRAWN_BY" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(includes)
  set(depends ${ARG_DEPENDS})
  if(ARG_PICTURES)
    set(drawn ${CMAKE_CURRENT_BINARY_DIR}/drawn)
    set(generator ${PROJECT_SOURCE_DIR}/tools/rescomp/pictures.py)
    if(ARG_DRAWN_BY)
      set(generator ${ARG_DRAWN_BY})
    endif()
    add_custom_command(
      OUTPUT ${drawn}/pictures.rc
      COMMAND Python3::Interpreter -B ${generator} ${ARG_PICTURES} ${drawn}
      DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/rescomp/pictures.py ${ARG_PICTURES}
      COMMENT "Drawing the pictures of ${target}"
      VERBATIM)
    list(APPEND includes -I ${drawn})
    list(APPEND depends ${drawn}/pictures.rc)
  endif()
  set(symbol ${target}_resource_bytes)
  add_custom_command(
    OUTPUT ${out}/resources.bin ${out}/resources.S ${out}/resources.inc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND Python3::Interpreter -B ${PROJECT_SOURCE_DIR}/tools/rescomp/rescomp.py ${script} ${includes}
            --symbol ${symbol} --blob ${out}/resources.bin --asm ${out}/resources.S --table ${out}/resources.inc
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/rescomp/rescomp.py ${script} ${depends}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  # The assembler file embeds the blob; rebuild it when the blob changes.
  set_source_files_properties(${out}/resources.S PROPERTIES OBJECT_DEPENDS ${out}/resources.bin)
  # A deliverable's resources belong with its sources, in its code library.
  set(owner ${target})
  if(TARGET ${target}_code)
    set(owner ${target}_code)
  endif()
  target_sources(${owner} PRIVATE ${out}/resources.S ${out}/resources.inc)
  target_include_directories(${owner} PRIVATE ${out})
endfunction()
