# Turns content/ into what the game loads beside its executable:
#   content/resources/      -> bin/resources/     (built-in resources, a plain folder)
#   content/packs/<name>/   -> bin/packs/<name>   (one zip archive per asset pack)
# and copies the DejaVu fonts into the built-in resources.

set(GULCH_RUNTIME_DIR ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${GULCH_RUNTIME_DIR})
set_target_properties(gulchward PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GULCH_RUNTIME_DIR})

set(content_outputs)

# Built-in resources.
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/content/resources
     ${PROJECT_SOURCE_DIR}/content/resources/*)
foreach(rel IN LISTS resource_files)
  set(out ${GULCH_RUNTIME_DIR}/resources/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/content/resources/${rel} ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/content/resources/${rel} VERBATIM)
  list(APPEND content_outputs ${out})
endforeach()

# Fonts from the system's DejaVu package.
set(GULCH_FONT_DIR /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans DejaVuSans-Bold DejaVuSerif DejaVuSerif-Bold DejaVuSansMono DejaVuSansMono-Bold)
  set(out ${GULCH_RUNTIME_DIR}/resources/fonts/${font}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${GULCH_FONT_DIR}/${font}.ttf ${out}
    DEPENDS ${GULCH_FONT_DIR}/${font}.ttf VERBATIM)
  list(APPEND content_outputs ${out})
endforeach()

# Asset packs, zipped.
file(GLOB pack_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/packs/*)
foreach(dir IN LISTS pack_dirs)
  if(IS_DIRECTORY ${dir})
    get_filename_component(pack ${dir} NAME)
    file(GLOB_RECURSE pack_files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
    list(TRANSFORM pack_files PREPEND ${dir}/ OUTPUT_VARIABLE pack_deps)
    set(out ${GULCH_RUNTIME_DIR}/packs/${pack})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GULCH_RUNTIME_DIR}/packs
      COMMAND ${CMAKE_COMMAND} -E rm -f ${out}
      COMMAND ${CMAKE_COMMAND} -E tar cf ${out} --format=zip -- ${pack_files}
      WORKING_DIRECTORY ${dir}
      DEPENDS ${pack_deps} VERBATIM)
    list(APPEND content_outputs ${out})
  endif()
endforeach()

add_custom_target(gulchward_content ALL DEPENDS ${content_outputs})
add_dependencies(gulchward gulchward_content)

# Generated sounds: the interface, command and effect sounds (WAV), one ambience and one music loop
# (Ogg Vorbis), written into the built-in resources by tools/gensounds.cpp.
pkg_check_modules(GULCH_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(gensounds ${PROJECT_SOURCE_DIR}/tools/gensounds.cpp)
target_link_libraries(gensounds PRIVATE PkgConfig::GULCH_VORBISENC gulch_warnings)
set_target_properties(gensounds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
set(gensounds_stamp ${PROJECT_BINARY_DIR}/tools/gensounds.stamp)
add_custom_command(OUTPUT ${gensounds_stamp}
  COMMAND gensounds ${GULCH_RUNTIME_DIR}/resources
  COMMAND ${CMAKE_COMMAND} -E touch ${gensounds_stamp}
  DEPENDS gensounds VERBATIM)
add_custom_target(gulchward_sounds DEPENDS ${gensounds_stamp})
add_dependencies(gulchward_content gulchward_sounds)
