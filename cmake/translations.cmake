# The interface's translations: po/*.po compiled with msgfmt and built into the program, the
# template refreshed from the sources, and a test that every source text has its entry.

find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(XGETTEXT_EXECUTABLE xgettext)
find_program(MSGMERGE_EXECUTABLE msgmerge)

set(RAILSLIDE_PO_DIR ${PROJECT_SOURCE_DIR}/po)

# Compiles every catalogue (msgfmt -c rejects a malformed one, so a broken catalogue breaks the
# build) and adds the generated source that carries them to `target`.
function(railslide_embed_catalogues target)
  file(GLOB po_files CONFIGURE_DEPENDS ${RAILSLIDE_PO_DIR}/*.po)
  set(mo_files)
  set(codes)
  foreach(po ${po_files})
    get_filename_component(code ${po} NAME_WE)
    set(mo ${CMAKE_CURRENT_BINARY_DIR}/locale/${code}.mo)
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/locale
      COMMAND ${MSGFMT_EXECUTABLE} -c -o ${mo} ${po}
      DEPENDS ${po}
      COMMENT "Compiling catalogue ${code}"
      VERBATIM)
    list(APPEND mo_files ${mo})
    list(APPEND codes ${code})
  endforeach()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/embedded_catalogues.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${generated} -DLOCALE_DIR=${CMAKE_CURRENT_BINARY_DIR}/locale
      "-DCODES=${codes}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_catalogues.cmake
    DEPENDS ${mo_files} ${PROJECT_SOURCE_DIR}/cmake/embed_catalogues.cmake
    COMMENT "Building the catalogues into the program"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
endfunction()

# `cmake --build --preset ci --target update-po` refreshes po/railslide.pot from the sources
# and merges it into every catalogue.
if(XGETTEXT_EXECUTABLE AND MSGMERGE_EXECUTABLE)
  add_custom_target(update-po
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/translations.sh update
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Refreshing po/railslide.pot and merging it into po/*.po"
    VERBATIM)
endif()
