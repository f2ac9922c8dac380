// The authoring tool: packing the built-in issue's texts, the round trip through extract, the
// errors authors meet, and grafting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "image/png.h"
#include "tests/test_support.h"
#include "tools/zintool/commands.h"
#include "authoring/issue_pictures.h"
#include "authoring/issue_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path kContent = fs::path(ZINTAL_SOURCE_DIR) / "content";

// A source folder: the built-in issue's texts and the tests' two pictures.
fs::path MakeSource(const TempDir& dir, const std::string& name = "issue") {
  const fs::path folder = dir.Path() / name;
  fs::create_directories(folder);
  fs::copy(kContent / "contents.txt", folder / "contents.txt");
  fs::copy(kContent / "articles", folder / "articles");
  authoring::WritePicturePng(folder / "intro.png", testing_support::IntroPlanes(), introPalette);
  authoring::WritePicturePng(folder / "main.png", testing_support::MainPlanes(), mainPalette);
  return folder;
}

fs::path MakeReader(const TempDir& dir) {
  const fs::path reader = dir.Path() / "reader";
  testing_support::WriteFile(reader, std::vector<uint8_t>(3000, 0xCC));
  return reader;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Append(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

TEST(Tool, PackExtractPackGivesTheSameData) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  const fs::path reader = MakeReader(dir);
  std::ostringstream out, err;
  ASSERT_EQ(tools::Pack({source, dir.Path() / "a.exe", reader, {}, {}}, out, err), 0);
  ASSERT_EQ(tools::Extract(dir.Path() / "a.exe", dir.Path() / "extracted", out, err), 0);
  ASSERT_EQ(tools::Pack({dir.Path() / "extracted", dir.Path() / "b.exe", reader, {}, {}}, out, err),
            0);
  const std::string a = Slurp(dir.Path() / "a.exe");
  EXPECT_EQ(a.size(), 3000u + kDataBytes);
  EXPECT_TRUE(a == Slurp(dir.Path() / "b.exe"));
  EXPECT_EQ(err.str(), "") << "the built-in issue gives no warnings";
  // The extracted texts are the ones the authors wrote.
  for (const char* name : {"contents.txt", "articles/15.txt", "articles/19.txt"}) {
    EXPECT_TRUE(Slurp(dir.Path() / "extracted" / name) == Slurp(source / name)) << name;
  }
}

TEST(Tool, CheckReportsTheBuiltInIssue) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  std::ostringstream out, err;
  ASSERT_EQ(tools::Pack({source, dir.Path() / "zintal01.exe", MakeReader(dir), {}, {}}, out, err),
            0);
  std::ostringstream report;
  ASSERT_EQ(tools::Check(dir.Path() / "zintal01.exe", report, err), 0);
  const std::string text = report.str();
  EXPECT_NE(text.find("31 entries on 3 contents pages"), std::string::npos) << text;
  EXPECT_NE(text.find("\n0 warnings"), std::string::npos) << text;
  EXPECT_EQ(text.find("malformed"), std::string::npos) << text;
  std::ostringstream folderReport;
  ASSERT_EQ(tools::Check(source, folderReport, err), 0);
  EXPECT_NE(folderReport.str().find("31 entries"), std::string::npos);
}

TEST(Tool, ErrorsSayWhereAndByHowMuch) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& folder);
    const char* message;
  };
  const Case cases[] = {
      {"character outside code page 437",
       [](const fs::path& f) { Append(f / "articles/05.txt", "price: 5 \xE2\x82\xAC\n"); },
       "articles/05.txt: block 5, line 128: character U+20AC has no code page 437 byte"},
      {"block too long", [](const fs::path& f) { Append(f / "articles/02.txt", "twelve bytes\n"); },
       "articles/02.txt: block 2 is 10 bytes too long for its slot of 298 bytes"},
      {"contents without 31 entries",
       [](const fs::path& f) {
         std::string text = Slurp(f / "contents.txt");
         text.erase(text.find("    Keys at a glance"), text.find('\n', text.find("    Keys at")) -
                                                           text.find("    Keys at a glance") + 1);
         std::ofstream(f / "contents.txt", std::ios::binary) << text;
       },
       "contents.txt: block 0 holds 30 entries (lines that begin with a space), 1 fewer than the "
       "31"},
      {"picture stream too long",
       [](const fs::path& f) {
         PlaneSet noise{};
         uint32_t seed = 1;
         for (auto& plane : noise) {
           for (auto& b : plane) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
         }
         authoring::WritePicturePng(f / "intro.png", noise, introPalette);
       },
       "intro.png: the picture's stream is"},
      {"pixel outside the palette",
       [](const fs::path& f) {
         std::vector<uint32_t> pixels(640 * 480, authoring::FullLevelPixel(mainPalette, 2));
         pixels[10 * 640 + 20] = 0xFFFF0000;
         image::WriteRgbPng(f / "main.png", 640, 480, pixels);
       },
       "main.png: 1 pixels are not one of the palette's 16 colours, the first at (20, 10)"},
      {"main screen's text field not colour 2",
       [](const fs::path& f) {
         std::vector<uint32_t> pixels(640 * 480, authoring::FullLevelPixel(mainPalette, 2));
         pixels[200 * 640 + 7] = authoring::FullLevelPixel(mainPalette, 5);
         image::WriteRgbPng(f / "main.png", 640, 480, pixels);
       },
       "main.png: rows 100..439 must be colour 2 throughout; 1 pixels are not, the first at (7, "
       "200)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path source = MakeSource(dir);
    c.spoil(source);
    std::ostringstream out, err;
    try {
      tools::Pack({source, dir.Path() / "out.exe", MakeReader(dir), {}, {}}, out, err);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const authoring::ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "out.exe")) << c.name << ": nothing half-written";
  }
}

TEST(Tool, WideLinesAreWarnings) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  std::string text = Slurp(source / "articles/27.txt");
  text.replace(0, text.find('\n'), std::string(45, 'w'));
  std::ofstream(source / "articles/27.txt", std::ios::binary) << text;
  std::ostringstream out, err;
  ASSERT_EQ(tools::Pack({source, dir.Path() / "out.exe", MakeReader(dir), {}, {}}, out, err), 0);
  EXPECT_NE(
      err.str().find("articles/27.txt: block 27, line 1: 45 characters run into the right column"),
      std::string::npos)
      << err.str();
}

TEST(Tool, WrapReflowsPlainParagraphsOnly) {
  const std::string text =
      "TITLE\n"
      "\n"
      "A paragraph whose lines are far too long for the narrow column of an article page.\n"
      "It goes on here.\n"
      "\n"
      "Each column keeps a blank cell outside.\n"
      "  indented lines stay\n"
      "\xE2\x95\x94\xE2\x95\x90 box stays as it is, however long the line is here\n"
      "[page]\n";
  // 39 characters are one too many: each column keeps a blank cell on its outer side.
  EXPECT_EQ(authoring::Reflow(text, authoring::kWrapColumns),
            "TITLE\n"
            "\n"
            "A paragraph whose lines are far too\n"
            "long for the narrow column of an\n"
            "article page. It goes on here.\n"
            "\n"
            "Each column keeps a blank cell\n"
            "outside.\n"
            "  indented lines stay\n"
            "\xE2\x95\x94\xE2\x95\x90 box stays as it is, however long the line is here\n"
            "[page]\n");
}

TEST(Tool, AnyBlockComesBackFromItsText) {
  // Control bytes where the text file's own line ends would take them: a CR before the line
  // end, a lone LF, and the bytes a fuzzer found.
  const std::string blocks[] = {std::string("G\r\r\n\n\nx", 7),
                                std::string("a\nb\r\n\x01\r\n\0\x16z", 11),
                                std::string("\x20\x00[page] En\r\r\r\n\x7f\xff\xb0", 18)};
  for (const std::string& bytes : blocks) {
    for (int block : {0, 5}) {
      EXPECT_EQ(authoring::EncodeText(authoring::DecodeText(bytes, block), "t", block).bytes, bytes);
    }
  }
}

TEST(Tool, PaddingShowsNothing) {
  // Short lines take the spaces; no line passes its column and every page stays as it was.
  const std::string bytes = "ab\r\n\x01\r\ncd\r\n";
  const std::string padded = authoring::PadBlock(bytes, 1, 150, "test");
  ASSERT_EQ(padded.size(), 150u);
  EXPECT_EQ(authoring::ArticlePages(padded), 2);
  EXPECT_NE(padded.find("\r\n\x01\r\n"), std::string::npos) << "the marker stays a marker";
  EXPECT_THROW(authoring::PadBlock(std::string(300, 'x'), 2, 298, "test"), authoring::ToolError);
}

TEST(Tool, GraftReadsLikeTheOriginal) {
  TempDir dir;
  const fs::path old = dir.Path() / "OLD.EXE";
  testing_support::WriteFile(
      old, BuildContainer(std::vector<uint8_t>(15056, 0x4D), testing_support::DefaultIssue()));
  std::ostringstream out, err;
  ASSERT_EQ(tools::Graft(old, dir.Path() / "zintal01.exe", MakeReader(dir), out, err), 0);
  const std::string grafted = Slurp(dir.Path() / "zintal01.exe");
  EXPECT_EQ(grafted.size(), 3000u + kDataBytes);
  EXPECT_EQ(grafted.substr(3000), Slurp(old).substr(15056));
  // Both read alike: the same screens after the same keys.
  auto screens = [](const fs::path& container) {
    testing_support::Harness h(testing_support::Quiet(), true);
    fs::copy_file(container, h.Dir() / "zintal01.exe");
    std::vector<std::vector<uint8_t>> shots;
    h.Front().onMark = [&](const frontend::ScriptEvent&) {
      const auto& indices = h.Front().Screen().Indices();
      shots.emplace_back(indices.begin(), indices.end());
    };
    h.Run(frontend::ParseScript("Down Enter Right Esc Right"));
    return shots;
  };
  const auto original = screens(old);
  EXPECT_EQ(original.size(), 5u);
  EXPECT_TRUE(original == screens(dir.Path() / "zintal01.exe"));
}

}  // namespace
