#pragma once
// A source folder read as pack reads it: contents.txt, articles/01.txt..31.txt, intro.png and
// main.png, every problem of every file in the findings.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/container_image.h"
#include "tools/reading/findings.h"

namespace tools {

struct SourceIssue {
  IssueData data;
  Findings findings;
  std::vector<size_t> textSizes;  // the encoded blocks' sizes before padding, for the report
  // The encoded blocks themselves for the report's page counts, each kept only while it is no
  // larger than a block can be (so the memory stays bounded whatever the files hold).
  std::vector<std::string> texts;
};

struct SourceOptions {
  std::filesystem::path intro, main;  // the pictures, if not the folder's intro.png and main.png
  bool wrap = false;                  // reflow the articles' plain paragraphs
  bool ascii = false;                 // write “ ” ‘ ’ — – … as " ' -- - ...
};

// The data are whole only when the findings hold no error.
SourceIssue LoadSource(const std::filesystem::path& folder, const SourceOptions& options = {});

}  // namespace tools
