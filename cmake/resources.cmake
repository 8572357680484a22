# Resources compiled with tools/rescomp.
#
# drv_resources(target [SOURCE file.rc] [EMBED])
#   Links the module's own resources into target (a shared library or a
#   program): string 32766, the field map of the module's word size, string
#   32767, the resource module "texbank.rsb", and whatever SOURCE holds. The
#   image is compiled with `rescomp --embed` and found by the loader from the
#   module's handle. EMBED is the only form and may be left out.
#
# drv_resource_container(target OUTPUT file.rsb SOURCE file.rc [INCLUDES file.rc...])
#   Builds a resource container file (a data module such as texbank.rsb).
#   INCLUDES are generated sources compiled after the main one.

function(drv_resources target)
  cmake_parse_arguments(ARG "EMBED" "SOURCE" "" ${ARGN})
  set(fieldmap "${DRV_FIELDMAP_FILE}")
  if(NOT fieldmap)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(fieldmap fieldmap64.dll)
    else()
      set(fieldmap fieldmap32.dll)
    endif()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(own ${dir}/own.rc)
  set(content "// The module's own strings, written by the build.\nSTRING 32766 \"${fieldmap}\"\nSTRING 32767 \"texbank.rsb\"\n")
  set(depends rescomp ${own})
  if(ARG_SOURCE)
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    string(APPEND content "INCLUDE \"${source}\"\n")
    list(APPEND depends ${source})
  endif()
  file(CONFIGURE OUTPUT ${own} CONTENT "${content}" @ONLY)
  add_custom_command(
    OUTPUT ${dir}/resources.cpp
    COMMAND rescomp --embed drv_own_resources -o ${dir}/resources.cpp --depfile ${dir}/resources.d ${own}
    DEPENDS ${depends}
    DEPFILE ${dir}/resources.d
    COMMENT "Compiling the own resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/resources.cpp)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # A program's image is found by name in the program too.
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()

function(drv_resource_container target)
  cmake_parse_arguments(ARG "" "OUTPUT;SOURCE" "INCLUDES" ${ARGN})
  get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
  get_filename_component(name ${ARG_OUTPUT} NAME)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.d)
  set(depends rescomp ${source})
  if(ARG_INCLUDES)
    set(top ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources/all.rc)
    set(content "// The container's sources, written by the build.\nINCLUDE \"${source}\"\n")
    foreach(include ${ARG_INCLUDES})
      string(APPEND content "INCLUDE \"${include}\"\n")
      list(APPEND depends ${include})
    endforeach()
    file(CONFIGURE OUTPUT ${top} CONTENT "${content}" @ONLY)
    set(source ${top})
    list(APPEND depends ${top})
  endif()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND rescomp -o ${ARG_OUTPUT} --depfile ${depfile} ${source}
    DEPENDS ${depends}
    DEPFILE ${depfile}
    COMMENT "Compiling ${name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
