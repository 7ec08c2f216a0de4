# Installation (cmake --install) and the Debian package (cpack, from a Release
# tree). The program folder goes to lib/varnex under the prefix: the program
# and what it reads beside it (base/ELEMENTS.FDB, Ramki/, Default.ini,
# Prefix.ini), all read-only to its users, who keep their own files in their
# XDG folders. bin/varnex is a link to the program, and the desktop gets an
# entry, an icon in the hicolor theme and the document type of .vxm files.
set(VARNEX_INSTALL_DIR lib/varnex CACHE STRING "The program folder, relative to the installation prefix")
set(VARNEX_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS varnex RUNTIME DESTINATION ${VARNEX_INSTALL_DIR})
install(FILES ${VARNEX_REFERENCE_DB} DESTINATION ${VARNEX_INSTALL_DIR}/base
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${VARNEX_PROGRAM_DIR}/Default.ini ${VARNEX_PROGRAM_DIR}/Prefix.ini DESTINATION ${VARNEX_INSTALL_DIR})
install(DIRECTORY ${VARNEX_PROGRAM_DIR}/Ramki/ DESTINATION ${VARNEX_INSTALL_DIR}/Ramki FILES_MATCHING PATTERN "*.rmk")

# The launcher: a relative link, so that the tree works under any prefix and
# wherever it is unpacked. The program finds its folder through the link.
file(RELATIVE_PATH launcher_target /prefix/bin /prefix/${VARNEX_INSTALL_DIR}/varnex)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/launcher)
file(CREATE_LINK ${launcher_target} ${PROJECT_BINARY_DIR}/launcher/varnex SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/launcher/varnex DESTINATION bin)

install(FILES ${VARNEX_DESKTOP_DIR}/varnex.desktop DESTINATION share/applications)
install(FILES ${VARNEX_DESKTOP_DIR}/varnex.xml DESTINATION share/mime/packages)
install(FILES ${VARNEX_DESKTOP_DIR}/varnex.svg DESTINATION share/icons/hicolor/scalable/apps)
# Bitmap sizes of the icon for desktops that take no SVG, drawn from it.
find_program(VARNEX_RSVG_CONVERT rsvg-convert)
if(VARNEX_RSVG_CONVERT)
    set(icons)
    foreach(size 16 24 32 48 64 128 256)
        set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/varnex.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${VARNEX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${VARNEX_DESKTOP_DIR}/varnex.svg
            DEPENDS ${VARNEX_DESKTOP_DIR}/varnex.svg
            VERBATIM)
        list(APPEND icons ${png})
        install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(varnex_icons DEPENDS ${icons})
    add_dependencies(varnex varnex_icons)
endif()

# The Debian package: varnex_<version>_<arch>.deb. Its dependencies are those
# dpkg-shlibdeps finds for the program's links, and the ones it loads at run
# time: Qt SQL's Firebird driver (which brings the client library), the
# embedded engine, Qt's translations and the fonts the drawings name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnex)
set(CPACK_PACKAGE_VENDOR "Varnex")
set(CPACK_PACKAGE_CONTACT "Varnex developers <varnex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "power distribution design of mining sections")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnex draws the one-line scheme of a mining section's power distribution, fills the elements' parameters from a reference catalogue (Firebird, embedded or on a server) and calculates network and short-circuit currents, with a report that prints and exports.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-ibase, firebird3.0-server-core, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
include(CPack)
