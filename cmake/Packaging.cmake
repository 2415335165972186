# The manual page, the package's documents and `cpack -G DEB` (see `make package`). The version
# comes from project(VERSION), like everything else that shows it.
set(MORVANE_MAINTAINER "Morvane maintainers <maintainers@ulvaro.example>")
set(MORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/morvane)

# Compressed with -n so that the same source gives the same bytes (no name or time inside).
function(morvane_gzip source target)
  add_custom_command(
    OUTPUT ${target}
    COMMAND gzip -9 -n -c ${source} > ${target}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(MAN_PAGE ${CMAKE_BINARY_DIR}/docs/morvane.1)
configure_file(${CMAKE_SOURCE_DIR}/docs/morvane.1.in ${MAN_PAGE} @ONLY)
morvane_gzip(${MAN_PAGE} ${MAN_PAGE}.gz)

set(DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${DEBIAN_CHANGELOG} @ONLY)
morvane_gzip(${DEBIAN_CHANGELOG} ${DEBIAN_CHANGELOG}.gz)

add_custom_target(documents ALL DEPENDS ${MAN_PAGE}.gz ${DEBIAN_CHANGELOG}.gz)

install(FILES ${MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Shell completion where bash-completion and zsh look for a command's own.
install(FILES ${CMAKE_SOURCE_DIR}/completion/morvane.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME morvane)
install(FILES ${CMAKE_SOURCE_DIR}/completion/_morvane
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
# `morvane serve` kept up by systemd: for the system (a display's name the instance) and for a
# user's session manager, both as morvane-serve@NAME.service.
configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/morvane-serve@.service.in
               ${CMAKE_BINARY_DIR}/packaging/system/morvane-serve@.service @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/morvane-serve-user@.service.in
               ${CMAKE_BINARY_DIR}/packaging/user/morvane-serve@.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/system/morvane-serve@.service
        DESTINATION lib/systemd/system)
install(FILES ${CMAKE_BINARY_DIR}/packaging/user/morvane-serve@.service
        DESTINATION lib/systemd/user)
# A package carries its licence as `copyright` and its history as `changelog.gz`.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${MORVANE_DOC_DIR} RENAME copyright)
install(FILES ${DEBIAN_CHANGELOG}.gz DESTINATION ${MORVANE_DOC_DIR})

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR ULVARO)
set(CPACK_PACKAGE_CONTACT ${MORVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "send pictures to a monochrome graphic display over a serial line")
file(READ ${CMAKE_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_MORVANE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/stripextra.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's window-system plugins and its
# image format plugins (WebP pictures), a font
# that has the Chinese captions, and the faces a text frame is drawn with by default.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, fonts-arphic-uming | fonts-noto-cjk, xfonts-wqy, fonts-dejavu-core, fonts-noto-cjk")
# The completion the package installs is read by bash-completion; without it bash completes
# nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
