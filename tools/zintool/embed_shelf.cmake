# Writes the shelf's files as C++ string constants.
#   cmake -DSOURCE=shelf/ -DOUTPUT=shelf_assets.cpp -P embed_shelf.cmake
set(text "// Made at build time from tools/zintool/shelf/; see tools/zintool/embed_shelf.cmake.\n")
string(APPEND text "#include \"tools/zintool/shelf_assets.h\"\n\nnamespace tools {\n\n")
foreach(pair "kShelfCss;shelf.css" "kShelfJs;shelf.js" "kTextCss;text.css" "kServiceWorker;sw.js")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ ${SOURCE}/${file} content)
  string(APPEND text "const std::string_view ${name} = R\"shelf(${content})shelf\";\n")
endforeach()
string(APPEND text "\n}  // namespace tools\n")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
