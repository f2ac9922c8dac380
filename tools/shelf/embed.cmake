# Writes the shelf's templates as C++ string constants (tools/shelf/templates.h).
#   cmake -DSOURCE=templates/ -DPAGE_WORKER=page/sw.js -DOUTPUT=shelf_templates.cpp -P embed.cmake
set(text "// Made at build time from tools/shelf/templates/; see tools/shelf/embed.cmake.\n")
string(APPEND text "#include \"tools/shelf/templates.h\"\n\nnamespace shelf::templates {\n\n")
foreach(pair "kShelfHtml;${SOURCE}/shelf.html" "kShelfIssueHtml;${SOURCE}/shelf_issue.html"
             "kTextHtml;${SOURCE}/text.html" "kTextArticleHtml;${SOURCE}/text_article.html"
             "kShelfWorker;${SOURCE}/sw.js" "kShelfCss;${SOURCE}/shelf.css"
             "kShelfJs;${SOURCE}/shelf.js" "kTextCss;${SOURCE}/text.css"
             "kPageWorker;${PAGE_WORKER}")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ ${file} content)
  if(content MATCHES "\\)shelf\"")
    message(FATAL_ERROR "${file} holds )shelf\", which ends the string it is embedded in")
  endif()
  string(APPEND text "const std::string_view ${name} = R\"shelf(${content})shelf\";\n")
endforeach()
string(APPEND text "\n}  // namespace shelf::templates\n")
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
