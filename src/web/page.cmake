# The page: sprite16.js and sprite16.wasm with index.html, page.js, the font
# file, the icon, the example banks (examples/), the web app manifest and the
# service worker, all in one
# folder (page/ of the build), ready to be served; beside them sprite16.html,
# the whole page in one file that opens from disk.
set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)

add_executable(sprite16_page src/web_main.cpp src/web/web.cpp)
target_link_libraries(sprite16_page PRIVATE sprite16_web_keys sprite16_host sprite16_core)
set_target_properties(sprite16_page PROPERTIES OUTPUT_NAME sprite16 SUFFIX ".js"
                                               RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR})
target_link_options(sprite16_page PRIVATE
  -sASYNCIFY
  # The program sleeps inside its loops, some calls deep.
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM
  "-sEXPORTED_FUNCTIONS=_main,_page_code_buffer,_page_key_down,_page_key_up,_page_focus_lost,_page_unsaved_work"
  "-sEXPORTED_RUNTIME_METHODS=FS,HEAPU8,stringToUTF8,addRunDependency,removeRunDependency")

# index.html takes the key table from docs/keys.tsv.
add_custom_command(OUTPUT ${PAGE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DMODE=page -DKEYS=${CMAKE_CURRENT_SOURCE_DIR}/docs/keys.tsv
          -DIN=${CMAKE_CURRENT_SOURCE_DIR}/src/web/index.html -DOUT=${PAGE_DIR}/index.html
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/key_table.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/web/index.html ${CMAKE_CURRENT_SOURCE_DIR}/docs/keys.tsv
          ${CMAKE_CURRENT_SOURCE_DIR}/tools/key_table.cmake)
set(PAGE_OUTPUTS ${PAGE_DIR}/index.html)
set(PAGE_FILES page.js sw.js sprite16.webmanifest)
foreach(file ${PAGE_FILES})
  add_custom_command(OUTPUT ${PAGE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/src/web/${file} ${PAGE_DIR}/${file}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/web/${file})
  list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${PAGE_DIR}/FONTDAT5.DAT
  COMMAND ${CMAKE_COMMAND} -E copy ${FONT_FILE} ${PAGE_DIR}/FONTDAT5.DAT
  DEPENDS ${FONT_FILE})
# The icon: sprite 0 of the icon's bank, as on the desktop.
add_executable(icon_svg tools/icon_svg.cpp)
target_link_libraries(icon_svg PRIVATE sprite16_core)
target_link_options(icon_svg PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1)
set_target_properties(icon_svg PROPERTIES CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE})
add_custom_command(OUTPUT ${PAGE_DIR}/icon.svg
  COMMAND icon_svg ${CMAKE_BINARY_DIR}/icon.dat ${PAGE_DIR}/icon.svg
  DEPENDS icon_svg ${CMAKE_BINARY_DIR}/icon.dat)
list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/FONTDAT5.DAT ${PAGE_DIR}/icon.svg)
# The example banks, which the folder starts with at the first visit.
foreach(bank examples icon)
  add_custom_command(OUTPUT ${PAGE_DIR}/examples/${bank}.dat
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/${bank}.dat ${PAGE_DIR}/examples/${bank}.dat
    DEPENDS ${CMAKE_BINARY_DIR}/${bank}.dat)
  list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/examples/${bank}.dat)
endforeach()
add_custom_target(page_files ALL DEPENDS ${PAGE_OUTPUTS})

add_custom_command(OUTPUT ${PAGE_DIR}/sprite16.html
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/one_page.mjs ${PAGE_DIR} ${PAGE_DIR}/sprite16.html
  DEPENDS sprite16_page ${PAGE_OUTPUTS} ${CMAKE_CURRENT_SOURCE_DIR}/tools/one_page.mjs
  COMMENT "Making the one-file page sprite16.html")
add_custom_target(one_page ALL DEPENDS ${PAGE_DIR}/sprite16.html)

include(GNUInstallDirs)
install(DIRECTORY ${PAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sprite16/web)
