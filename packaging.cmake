# What `cmake --install` lays out and what `cpack -G DEB` packages: the
# program, its man page, desktop entry and icons, and the guide, the licence
# and the example banks.
include(GNUInstallDirs)

# The installed files name each other by the configured prefix: the
# program's --help, the man page and the guide are made for it at build
# time, and the Debian package installs into that prefix too. The build
# tree's program, which is never installed, names the source tree's.
set(SPRITE16_DOC_DIR ${CMAKE_INSTALL_FULL_DATADIR}/doc/sprite16)
target_compile_definitions(sprite16 PRIVATE SPRITE16_GUIDE="${CMAKE_SOURCE_DIR}/docs/guide.md"
                                            SPRITE16_MAN_PAGE="man -l ${CMAKE_SOURCE_DIR}/docs/sprite16.1")

# The installed program is linked as a distribution links one: the system's
# shared libraries only, its relocations all made at start and then read
# only (bind-now), and no .comment section of compiler versions.
sprite16_program(sprite16_installed)
set_target_properties(sprite16_installed PROPERTIES OUTPUT_NAME sprite16
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/installed)
target_compile_definitions(sprite16_installed PRIVATE SPRITE16_GUIDE="${SPRITE16_DOC_DIR}/guide.md"
                                                      SPRITE16_MAN_PAGE="man sprite16")
target_link_options(sprite16_installed PRIVATE -Wl,-z,relro -Wl,-z,now)
add_custom_command(TARGET sprite16_installed POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:sprite16_installed>)

# The icon is sprite 0 of data/icon.bank.txt, exported by the program itself
# at each size the desktop looks for.
set(ICON_SIZES 16 32 48 256)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
  math(EXPR scale "${size} / 16")
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/sprite16.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND sprite16 export ${CMAKE_BINARY_DIR}/icon.dat --sprite 0 --scale ${scale} -o ${icon} --force
    DEPENDS sprite16 ${CMAKE_BINARY_DIR}/icon.dat
    COMMENT "Exporting the ${size}x${size} icon")
  list(APPEND ICON_FILES ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${ICON_FILES})

# The man page and the guide as installed: the paths they name are the
# configured prefix's, and the guide leaves out what only the source has.
set(INSTALLED_DOCS ${CMAKE_BINARY_DIR}/installed-docs)
foreach(doc sprite16.1 guide.md)
  add_custom_command(
    OUTPUT ${INSTALLED_DOCS}/${doc}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/${doc} -DOUT=${INSTALLED_DOCS}/${doc}
            -DDOC_DIR=${SPRITE16_DOC_DIR} -P ${CMAKE_SOURCE_DIR}/docs/installed-copy.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${doc} ${CMAKE_SOURCE_DIR}/docs/installed-copy.cmake
    COMMENT "Making the installed ${doc}")
endforeach()

# Debian keeps manual pages and changelogs compressed, without time stamps.
set(MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/sprite16.1.gz)
set(CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${MAN_PAGE_GZ}
  COMMAND gzip -9n -c ${INSTALLED_DOCS}/sprite16.1 > ${MAN_PAGE_GZ}
  DEPENDS ${INSTALLED_DOCS}/sprite16.1
  COMMENT "Compressing the man page")
add_custom_command(
  OUTPUT ${CHANGELOG_GZ}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/CHANGELOG > ${CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG
  COMMENT "Compressing the changelog")
add_custom_target(compressed_docs ALL DEPENDS ${MAN_PAGE_GZ} ${CHANGELOG_GZ} ${INSTALLED_DOCS}/guide.md)

set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/sprite16)
install(TARGETS sprite16_installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/sprite16.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${INSTALLED_DOCS}/guide.md docs/characters.png ${CHANGELOG_GZ} ${BANK_FILES} DESTINATION ${DOC_DIR})
install(FILES LICENSE DESTINATION ${DOC_DIR} RENAME copyright)
install(DIRECTORY docs/shots/ DESTINATION ${DOC_DIR}/shots FILES_MATCHING PATTERN "*.png")
# The web page, when one was built (scripts/web.sh --build-only prints its
# folder), goes with the program, as the page's own build installs it.
set(SPRITE16_PAGE_DIR "" CACHE PATH "A built web page to install in share/sprite16/web (e.g. build-web/page)")
if(SPRITE16_PAGE_DIR)
  if(NOT EXISTS ${SPRITE16_PAGE_DIR}/index.html OR NOT EXISTS ${SPRITE16_PAGE_DIR}/sprite16.html)
    message(FATAL_ERROR "SPRITE16_PAGE_DIR=${SPRITE16_PAGE_DIR} holds no built page (index.html, sprite16.html)")
  endif()
  install(DIRECTORY ${SPRITE16_PAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sprite16/web)
endif()

set(CPACK_PACKAGE_NAME sprite16)
set(CPACK_PACKAGE_VENDOR "the sprite16 developers")
set(CPACK_PACKAGE_CONTACT "sprite16 developers <sprite16@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-only editor for 16x16 sprites in 256 colours")
set(CPACK_PACKAGE_DESCRIPTION
    "sprite16 is a full-screen, keyboard-only editor for 16x16 sprites in 256\n"
    "colours. It keeps the screens, keys, messages and files of a DOS sprite\n"
    "editor of the VGA 320x200 mode: banks of up to 254 sprites in raw .dat\n"
    "files. It exports and imports indexed PNG sheets and runs headless from\n"
    "a script.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The package installs where the build was configured to, which is what its
# man page, guide and --help name.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are computed from the binary; SDL, which the window loads
# only when it opens, is named here (the version that shlibdeps gave while
# the program was linked with it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12)")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Debian's policy keeps packages in /usr (never /usr/local, nor /opt):
# cpack -G DEB of a build configured for another prefix refuses, naming the
# README's recipe, rather than make a package that lintian refuses. CPack
# reads this file as it starts each generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack-deb-prefix.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(NOTICE "cpack: a Debian package installs into /usr, this build into ${CPACK_PACKAGING_INSTALL_PREFIX}: "
                 "make it as the README's \"As a Debian package\" does (-DCMAKE_INSTALL_PREFIX=/usr, in build-deb/)")
  message(FATAL_ERROR "no package made")
endif()
]])
include(CPack)
