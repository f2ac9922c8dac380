// Writes the fuzz targets' seed corpus from the tests' own fixtures.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/container_image.h"
#include "authoring/issue_pictures.h"
#include "authoring/picture_encoder.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Write the fuzz targets' seed corpus from the tests' own fixtures."};
  fs::path root;
  app.add_option("folder", root,
                 "where to write picture/, text/, reader/, tool/, roundtrip/ and container/")
      ->required();
  CLI11_PARSE(app, argc, argv);
  const IssueData issue = testing_support::DefaultIssue();
  Write(root / "picture/main", Bytes(issue.mainStream));
  Write(root / "picture/runs", std::string("\x65\x00\x11\x65\x01\x65\x65\xff\x22\x33", 10));
  Write(root / "picture/cut-run", std::string(38399, '\x01') + "\x65\xc8\x02\x03\x65\x07");
  Write(root / "text/contents", issue.blocks[0].substr(0, 400));
  Write(root / "text/two-pages", "ab\r\n\x01\r\ncd\r\n");
  Write(root / "text/markers", "ab\r\n\x01\r\n\x01\r\ncd\r\nef\r\n\x01\r\n");
  Write(root / "text/lone-cr-tab", "ab\rcd\r\nx\ty\r\n last line");
  const std::vector<uint8_t> data = BuildData(issue);
  Write(root / "reader/issue", std::string(data.end() - kTextRegionBytes, data.end()));
  Write(root / "tool/text",
        std::string("\x08", 1) + "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\n[page]\n\fpage\n");
  Write(root / "tool/contents", std::string("\x00", 1) + " Entry\nHEADING\n\n");
  authoring::WritePicturePng(root / "tool-main.png", testing_support::MainPlanes(), mainPalette);
  std::ifstream png(root / "tool-main.png", std::ios::binary);
  Write(root / "tool/png", "\x01" + std::string(std::istreambuf_iterator<char>(png), {}));
  fs::remove(root / "tool-main.png");
  // The round trips: a selector byte (the block), then a block's bytes, or the bytes that
  // overwrite the start of a block in a whole container. Lines that are exactly the page-break
  // word or a form feed must come back as themselves.
  const auto roundTrip = [&](const char* name, char block, const std::string& bytes) {
    Write(root / "roundtrip" / name, block + bytes);
  };
  roundTrip("article", 3, issue.blocks[3]);
  roundTrip("contents", 0, issue.blocks[0]);
  roundTrip("page-word", 5, "before\r\n[page]\r\nafter\r\n");
  roundTrip("form-feed", 5, "before\r\n\f\r\nafter\r\n");
  roundTrip("contents-page-word", 0, " Entry\r\n[page]\r\n");
  roundTrip("control-pictures", 9, "G\r\r\nlone\nfeed\r\n\x01\r\n");
  Write(root / "container/issue", std::string(1, 0));
  Write(root / "container/page-word", "\x05[page]\r\n");
  Write(root / "container/form-feed", "\x07\f\r\n");
  return 0;
}
