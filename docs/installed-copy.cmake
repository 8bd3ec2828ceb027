# Makes the installed copy of a document (cmake -P): the paths of
# /usr/share/doc/sprite16 become those of the configured prefix (DOC_DIR),
# and what only the source tree has, between the lines
# "<!-- source only -->" and "<!-- end of source only -->", is left out.
#
#   cmake -DIN=docs/guide.md -DOUT=build/doc/guide.md -DDOC_DIR=/usr/local/share/doc/sprite16 -P installed-copy.cmake
file(READ "${IN}" text)
string(REPLACE "/usr/share/doc/sprite16" "${DOC_DIR}" text "${text}")
string(REGEX REPLACE "<!-- source only -->\n[^<]*<!-- end of source only -->\n" "" text "${text}")
if(text MATCHES "source only")
  message(FATAL_ERROR "${IN}: a \"source only\" passage that is not closed, or holds a \"<\"")
endif()
file(WRITE "${OUT}" "${text}")
