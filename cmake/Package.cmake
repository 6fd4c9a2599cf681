# The Debian package (make package): CPack's DEB generator over the install rules of a build
# configured for the prefix /usr. Its version is the project's, the one tavrun --version prints;
# its dependencies are what the binaries link, as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavren-menus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavren Menus developers")
set(CPACK_PACKAGE_CONTACT "Tavren Menus developers <tavren-menus@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cascading text menus to pick programs from, also as a login shell")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavren Menus shows cascading text menus in an 80 x 25 text screen in the
terminal and runs the program the user picks with the function keys, hot
letters, the arrow keys or the mouse. The menus are plain text files the
user edits in place; a generator builds them for the programs found on the
machine, and a help viewer pages through the help.
.
tavrun can be a user's login shell, and the administrator can lock the
menus for a group of users in /etc/tavren/tavrun.conf, so that they run the
programs of the menus but never reach a prompt.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so that the install rules see the prefix /usr (and put the system
# file in /etc) whatever prefix the build was configured for.
set(CPACK_SET_DESTDIR ON)
# /etc/tavren/tavrun.conf is the administrator's: a conffile that an upgrade never overwrites.
set(TAV_PACKAGE_CONTROL ${CMAKE_BINARY_DIR}/package-control)
file(WRITE ${TAV_PACKAGE_CONTROL}/conffiles "/etc/tavren/tavrun.conf\n")
file(COPY ${CMAKE_SOURCE_DIR}/install/debian/postinst ${CMAKE_SOURCE_DIR}/install/debian/postrm
     DESTINATION ${TAV_PACKAGE_CONTROL}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TAV_PACKAGE_CONTROL}/conffiles ${TAV_PACKAGE_CONTROL}/postinst
                                       ${TAV_PACKAGE_CONTROL}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
