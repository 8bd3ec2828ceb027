# The page: sprite16.js and sprite16.wasm with index.html, page.js and the
# font file, all in one folder (page/ of the build), ready to be served.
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
set(PAGE_FILES page.js)
foreach(file ${PAGE_FILES})
  add_custom_command(OUTPUT ${PAGE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/src/web/${file} ${PAGE_DIR}/${file}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/web/${file})
  list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${PAGE_DIR}/FONTDAT5.DAT
  COMMAND ${CMAKE_COMMAND} -E copy ${FONT_FILE} ${PAGE_DIR}/FONTDAT5.DAT
  DEPENDS ${FONT_FILE})
add_custom_target(page_files ALL DEPENDS ${PAGE_OUTPUTS} ${PAGE_DIR}/FONTDAT5.DAT)
