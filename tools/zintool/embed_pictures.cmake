# Writes the pictures `zintool new` starts an issue with as a C++ source file.
#   cmake -DINTRO=intro.png -DMAIN=main.png -DOUTPUT=new_issue_pictures.cpp -P embed_pictures.cmake
function(as_bytes file variable)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${variable} "${bytes}" PARENT_SCOPE)
endfunction()
as_bytes(${INTRO} intro)
as_bytes(${MAIN} main)
file(WRITE ${OUTPUT}.part
  "// Made at build time from mkpictures' drawings; see tools/zintool/embed_pictures.cmake.\n"
  "#include \"tools/zintool/new_issue.h\"\n\n"
  "namespace tools {\n\n"
  "namespace {\nconstexpr uint8_t kIntro[] = {${intro}};\nconstexpr uint8_t kMain[] = {${main}};\n}  // namespace\n\n"
  "const std::span<const uint8_t> kNewIntroPng(kIntro);\n"
  "const std::span<const uint8_t> kNewMainPng(kMain);\n\n"
  "}  // namespace tools\n")
file(RENAME ${OUTPUT}.part ${OUTPUT})
