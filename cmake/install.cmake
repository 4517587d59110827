# Where an installed Railslide puts its files (GNUInstallDirs), and the files a desktop expects:
# the menu entry, the AppStream metainfo, the icons made from one SVG, the man pages, the licence.

include(GNUInstallDirs)

set(RAILSLIDE_APP_ID org.railslide.Railslide)
# Debian keeps games in /usr/games and their data in /usr/share/games (debian/rules sets both).
set(RAILSLIDE_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "Programs, relative to the prefix")
set(RAILSLIDE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/railslide" CACHE STRING
  "The game's content, relative to the prefix")
set(RAILSLIDE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/railslide" CACHE STRING
  "The licence and notices, relative to the prefix")
foreach(dir RAILSLIDE_INSTALL_BINDIR RAILSLIDE_INSTALL_DATADIR RAILSLIDE_INSTALL_DOCDIR)
  if(IS_ABSOLUTE "${${dir}}")
    # The program finds its content from its own folder: both must move with the prefix.
    message(FATAL_ERROR "${dir} must be relative to the install prefix (got ${${dir}})")
  endif()
endforeach()
# Relative, so the installed tree can move: a prefix is never compiled in.
file(RELATIVE_PATH RAILSLIDE_INSTALLED_CONTENT "/prefix/${RAILSLIDE_INSTALL_BINDIR}"
  "/prefix/${RAILSLIDE_INSTALL_DATADIR}")
# The build tree keeps the same content under build/<preset>/share/railslide.
set(RAILSLIDE_BUILD_CONTENT_DIR "${CMAKE_BINARY_DIR}/share/railslide")

# railslide_icon_png(size out): the SVG drawn at size x size pixels.
set(RAILSLIDE_ICON_SVG "${PROJECT_SOURCE_DIR}/data/${RAILSLIDE_APP_ID}.svg")
function(railslide_icon_png size out)
  if(NOT RSVG_CONVERT)
    find_program(RSVG_CONVERT rsvg-convert)
    if(NOT RSVG_CONVERT)
      message(FATAL_ERROR "rsvg-convert is missing (Debian: librsvg2-bin); it draws the icons")
    endif()
  endif()
  get_filename_component(dir "${out}" DIRECTORY)
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o "${out}" "${RAILSLIDE_ICON_SVG}"
    DEPENDS "${RAILSLIDE_ICON_SVG}" VERBATIM)
endfunction()

function(railslide_install_desktop_files)
  set(sizes 48 64 128 256 512)
  set(icons)
  foreach(size ${sizes})
    set(png "${CMAKE_BINARY_DIR}/icons/${size}x${size}/${RAILSLIDE_APP_ID}.png")
    railslide_icon_png(${size} "${png}")
    list(APPEND icons "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  add_custom_target(railslide_icons ALL DEPENDS ${icons})
  install(FILES "${RAILSLIDE_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

  install(FILES "${PROJECT_SOURCE_DIR}/data/${RAILSLIDE_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_SOURCE_DIR}/data/${RAILSLIDE_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  install(FILES "${PROJECT_SOURCE_DIR}/data/man/railslide.6" "${PROJECT_SOURCE_DIR}/data/man/railslide-levels.6"
    "${PROJECT_SOURCE_DIR}/data/man/railslide-save.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/NOTICES"
    DESTINATION "${RAILSLIDE_INSTALL_DOCDIR}")
endfunction()
