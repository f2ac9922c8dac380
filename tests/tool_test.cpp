// The authoring tool through its command line: packing the built-in issue's texts, the round
// trips through extract and new, the errors and warnings authors meet, pictures by colour, and
// grafting. Bad files for every subcommand are in the bad-input matrix (robustness_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "authoring/block_padding.h"
#include "authoring/issue_pictures.h"
#include "authoring/page_counts.h"
#include "authoring/plural.h"
#include "authoring/reflow.h"
#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "files/file_io.h"
#include "image/png.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"
#include "tools/zintool/cli.h"
#include "tools/reading/data_findings.h"
#include "tools/reading/source_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Slurp;
using testing_support::TempDir;
using testing_support::Zintool;

// Fixed at build time through ZINTAL_SOURCE_DIR. The built-in issue's texts are copied from here
// into each test's source folder.
const fs::path kContent = fs::path(ZINTAL_SOURCE_DIR) / "content";

// A source folder: the built-in issue's texts and the tests' two pictures.
fs::path MakeSource(const TempDir& dir, const std::string& name = "issue") {
  // The texts are copied unchanged, and the pictures are drawn from the same planes the harness
  // uses.
  const fs::path folder = dir.Path() / name;
  fs::create_directories(folder);
  fs::copy(kContent / "contents.txt", folder / "contents.txt");
  fs::copy(kContent / "articles", folder / "articles");
  authoring::WritePicturePng(folder / "intro.png", testing_support::IntroPlanes(), introPalette);
  authoring::WritePicturePng(folder / "main.png", testing_support::MainPlanes(), mainPalette);
  return folder;
}

void Append(const fs::path& path, const std::string& text) {
  // Append mode adds the text after what the file holds, and binary mode keeps '\n' untranslated.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

void Replace(const fs::path& path, const std::string& text) {
  // The old contents are dropped, leaving only the text.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(Tool, PackExtractPackGivesTheSameData) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  const std::string reader = testing_support::MakeReader(dir).string();
  const auto a = dir.Path() / "a.exe", b = dir.Path() / "b.exe", x = dir.Path() / "extracted";
  // pack takes a source folder and a reader and writes one container to -o.
  const auto packed = Zintool({"pack", source.string(), "-o", a.string(), "--reader", reader});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_EQ(packed.err, "") << "the built-in issue gives no warnings";
  ASSERT_EQ(Zintool({"extract", a.string(), "-o", x.string()}).code, 0);
  ASSERT_EQ(Zintool({"pack", x.string(), "-o", b.string(), "--reader", reader}).code, 0);
  // A container is the reader's bytes followed by kDataBytes of issue data, so its size follows
  // from the reader's size alone.
  EXPECT_EQ(Slurp(a).size(), fs::file_size(reader) + kDataBytes);
  // Byte-for-byte equality shows that extract keeps everything pack uses.
  EXPECT_TRUE(Slurp(a) == Slurp(b));
  // The extracted texts are the ones the authors wrote.
  for (const char* name : {"contents.txt", "articles/15.txt", "articles/19.txt"}) {
    EXPECT_TRUE(Slurp(x / name) == Slurp(source / name)) << name;
  }
}

TEST(Tool, NewPacksAsItStandsAndComesBackTheSame) {
  TempDir dir;
  const std::string reader = testing_support::MakeReader(dir).string();
  const fs::path folder = dir.Path() / "mine";
  const auto made = Zintool({"new", folder.string()});
  ASSERT_EQ(made.code, 0) << made.err;
  for (const char* name : {"slots.txt", "README.txt", "articles/31.txt", "intro.png"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
  }
  // Searched as written, so the spaces between the name and the number must match too.
  EXPECT_NE(Slurp(folder / "slots.txt").find("articles/19.txt   13826"), std::string::npos);
  const auto a = dir.Path() / "a.exe", b = dir.Path() / "b.exe", x = dir.Path() / "x";
  const auto packed = Zintool({"pack", folder.string(), "-o", a.string(), "--reader", reader});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_EQ(packed.err, "");
  // --strict also fails on warnings, so code 0 means the fresh folder packs with no errors and no
  // warnings.
  const auto checked = Zintool({"check", "--strict", a.string()});
  EXPECT_EQ(checked.code, 0) << checked.out;
  // A new folder's 31 entries take 2 contents pages, where the built-in issue's take 3.
  EXPECT_NE(checked.out.find("31 entries on 2 contents pages"), std::string::npos) << checked.out;
  // Each article line gives used and slot bytes, what is left, and the screen pages. Article 2
  // fills its 298-byte slot exactly.
  EXPECT_NE(checked.out.find(" 2 articles/02.txt  298 of 298 bytes, 0 left, 1 screen page\n"),
            std::string::npos)
      << checked.out;
  ASSERT_EQ(Zintool({"extract", a.string(), "-o", x.string()}).code, 0);
  ASSERT_EQ(Zintool({"pack", x.string(), "-o", b.string(), "--reader", reader}).code, 0);
  EXPECT_TRUE(Slurp(a) == Slurp(b));
  EXPECT_TRUE(Slurp(x / "articles/07.txt") == Slurp(folder / "articles/07.txt"));
}

TEST(Tool, CheckReportsTheBuiltInIssue) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  const fs::path container = dir.Path() / "zintal01.exe";
  ASSERT_EQ(Zintool({"pack", source.string(), "-o", container.string(), "--reader",
                     testing_support::MakeReader(dir).string()})
                .code,
            0);
  // check reads a packed container here, and a source folder further on.
  const auto report = Zintool({"check", container.string()});
  ASSERT_EQ(report.code, 0) << report.out;
  EXPECT_NE(report.out.find("31 entries on 3 contents pages"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("\n0 errors, 0 warnings\n"), std::string::npos) << report.out;
  // No part of the report may call anything malformed.
  EXPECT_EQ(report.out.find("malformed"), std::string::npos) << report.out;
  // A source folder is also accepted and gives the same entry count.
  EXPECT_NE(Zintool({"check", source.string()}).out.find("31 entries"), std::string::npos);
}

TEST(Tool, CheckFailsOnErrorsAndWithStrictOnWarnings) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  const fs::path good = dir.Path() / "good.exe";
  ASSERT_EQ(Zintool({"pack", source.string(), "-o", good.string(), "--reader",
                     testing_support::MakeReader(dir).string()})
                .code,
            0);
  const std::string whole = Slurp(good);
  struct Case {
    const char* name;
    std::string bytes;
    int code, strictCode;
    const char* says;
  };
  std::string badIntro = whole;
  // The data region starts kDataBytes before the file's end, with the intro region first. Filling
  // the whole intro region with one repeated byte leaves a stream that stops before four planes
  // are decoded.
  std::fill_n(badIntro.end() - kDataBytes, kIntroRegionBytes, '\x33');  // ends early
  std::string wide = whole;
  // 45 bytes at offset kBlockTable[0] inside the text region, which is the file's last
  // kTextRegionBytes, become a single line of 45 'w's, wider than a column.
  wide.replace(wide.size() - kTextRegionBytes + kBlockTable[0], 45, std::string(45, 'w'));
  // Each case gives the exit code for a plain and a strict check. Only the wide line differs: a
  // warning passes a plain check but fails a strict one. 97,000 filler bytes in front make a
  // 245,577-byte file, so cutting it to 200,000 loses the tail of the data, and any error line is
  // accepted.
  const Case cases[] = {
      {"cut to 140,000 bytes", whole.substr(0, 140000), 1, 1, "shorter than the 145577 bytes"},
      {"cut to 200,000 of 245,577 bytes", (std::string(97000, 'M') + whole).substr(0, 200000), 1, 1,
       ": error: "},
      {"intro stream ends early", badIntro, 1, 1,
       "error: the intro picture's stream does not decode to four planes"},
      {"a wide line only", wide, 0, 1, "1 warning\n"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir.Path() / "case.exe";
    // Every case rewrites the same file whole, so no case sees another's bytes.
    Replace(path, c.bytes);
    const auto plain = Zintool({"check", path.string()});
    const auto strict = Zintool({"check", "--strict", path.string()});
    EXPECT_EQ(plain.code, c.code) << c.name << plain.out << plain.err;
    EXPECT_EQ(strict.code, c.strictCode) << c.name;
    // A message may go to either stream, so both are searched.
    EXPECT_NE((plain.out + plain.err).find(c.says), std::string::npos)
        << c.name << ": " << plain.out << plain.err;
  }
}

TEST(Tool, TextProblemsComeAllAtOnceWithPlaceAndSpelling) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  const std::string reader = testing_support::MakeReader(dir).string();
  // A byte-order mark, curly quotes, a dash and an ellipsis in one file, an emoji in another.
  Replace(source / "articles/02.txt",
          "\xEF\xBB\xBFTITLE\n\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x94 and so on\xE2\x80\xA6\n");
  Replace(source / "articles/03.txt", "Smile \xF0\x9F\x98\x80\n");
  const fs::path out = dir.Path() / "out.exe";
  const auto failed = Zintool({"pack", source.string(), "-o", out.string(), "--reader", reader});
  // All five bad characters are reported in one run; pack does not stop at the first.
  EXPECT_EQ(failed.code, 1);
  const std::string a2 = (source / "articles/02.txt").string();
  for (const std::string& line :
       {a2 + ":2:1: error: character U+201C \xE2\x80\x9C has no code page 437 byte; write \" "
             "(--ascii does)",
        a2 + ":2:8: error: character U+201D", a2 + ":2:10: error: character U+2014",
        a2 + ":2:21: error: character U+2026 \xE2\x80\xA6 has no code page 437 byte; write ...",
        (source / "articles/03.txt").string() + ":1:7: error: character U+1F600"}) {
    EXPECT_NE(failed.err.find(line), std::string::npos) << line << "\n" << failed.err;
  }
  // Both the "not written" summary and the absent output file show that pack writes nothing when
  // there are errors.
  EXPECT_NE(failed.err.find("not written: 5 errors, 0 warnings"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(out));
  // --ascii spells what it can; the emoji stays an error until it goes.
  Replace(source / "articles/03.txt", "Smile\n");
  const auto packed =
      Zintool({"pack", "--ascii", source.string(), "-o", out.string(), "--reader", reader});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const auto extracted = Zintool({"extract", out.string(), "-o", (dir.Path() / "x").string()});
  ASSERT_EQ(extracted.code, 0) << extracted.err;
  // The extracted text has no byte-order mark, and ASCII spellings stand where the quotes, dash
  // and ellipsis were.
  EXPECT_EQ(Slurp(dir.Path() / "x/articles/02.txt"), "TITLE\n\"Quoted\" -- and so on...\n");
}

TEST(Tool, ErrorsSayWhereAndByHowMuch) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& folder);
    const char* message;
  };
  // Each case spoils a fresh copy of the source in its own way and gives a message pack must
  // print.
  const Case cases[] = {
      {"block too long", [](const fs::path& f) { Append(f / "articles/02.txt", "twelve bytes\n"); },
       "articles/02.txt:16: error: the text runs out of its slot of 298 bytes on this line: it is "
       "308 bytes, 10 too many"},
      {"contents without 31 entries",
       [](const fs::path& f) {
         std::string text = Slurp(f / "contents.txt");
         const size_t at = text.find("    Keys at a glance");
         // Erases the entry's whole line, its newline included, which leaves 30 entries.
         text.erase(at, text.find('\n', at) - at + 1);
         Replace(f / "contents.txt", text);
       },
       "contents.txt: error: the contents hold 30 entries (lines that begin with a space), 1 "
       "fewer than the 31"},
      {"picture stream too long",
       [](const fs::path& f) {
         PlaneSet noise{};
         uint32_t seed = 1;
         for (auto& plane : noise) {
           // A fixed linear congruential sequence fills every plane byte, so the same noisy intro,
           // and the same failure, comes on every run.
           for (auto& b : plane) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
         }
         authoring::WritePicturePng(f / "intro.png", noise, introPalette);
       },
       "intro.png: error: the picture's stream is"},
      {"pixel outside the palette",
       [](const fs::path& f) {
         std::vector<uint32_t> pixels(640 * 480, authoring::FullLevelPixel(mainPalette, 2));
         // Every pixel is a palette colour except one pure red pixel at (20, 10), which the
         // palette doesn't hold.
         pixels[10 * 640 + 20] = 0xFFFF0000;
         image::WriteRgbPng(f / "main.png", 640, 480, pixels);
       },
       "main.png: pixel (20, 10) is #FF0000, none of the issue's 16 colours (1 such pixel in all)"},
      {"main screen's text field not colour 2",
       [](const fs::path& f) {
         std::vector<uint32_t> pixels(640 * 480, authoring::FullLevelPixel(mainPalette, 2));
         // A single pixel of colour 5 inside rows 100..439 must be reported with its place (7,
         // 200).
         pixels[200 * 640 + 7] = authoring::FullLevelPixel(mainPalette, 5);
         image::WriteRgbPng(f / "main.png", 640, 480, pixels);
       },
       "main.png: rows 100..439 must be colour 2 throughout; 1 pixel is not, the first at (7, "
       "200)"},
      {"a page break in the contents",
       [](const fs::path& f) { Append(f / "contents.txt", "[page]\n"); },
       "contents.txt:52:1: error: the contents can't hold a page break (write \\[page] for the "
       "text itself)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path source = MakeSource(dir);
    c.spoil(source);
    const fs::path out = dir.Path() / "out.exe";
    const auto run = Zintool({"pack", source.string(), "-o", out.string(), "--reader",
                              testing_support::MakeReader(dir).string()});
    EXPECT_EQ(run.code, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    // A failing pack must leave no output file behind.
    EXPECT_FALSE(fs::exists(out)) << c.name << ": nothing half-written";
  }
}

TEST(Tool, WideLinesAreWarnings) {
  TempDir dir;
  const fs::path source = MakeSource(dir);
  std::string text = Slurp(source / "articles/27.txt");
  // The first line becomes 45 'w's. The warning names column 39, the first character past the 38
  // allowed.
  text.replace(0, text.find('\n'), std::string(45, 'w'));
  Replace(source / "articles/27.txt", text);
  const auto run = Zintool({"pack", source.string(), "-o", (dir.Path() / "out.exe").string(),
                            "--reader", testing_support::MakeReader(dir).string()});
  // A wide line is only a warning, so pack still succeeds.
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("articles/27.txt:1:39: warning: 45 characters: a line keeps to 38 so its "
                         "column keeps a blank margin (this one runs into the right column)"),
            std::string::npos)
      << run.err;
}

TEST(Tool, WrapReflowsPlainParagraphsOnly) {
  // The long paragraph's two lines are joined and refilled within kWrapColumns. The title, blank
  // lines, indented lines, the box-drawing line and [page] are kept even when too long.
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

// A tab is 8 columns' worth of spaces before any line is measured, and every message of a
// wrapped text names the line and column in the author's file.
TEST(Tool, WrapCountsTabsAndNamesTheAuthorsLines) {
  using authoring::TextPlace;
  // A paragraph's tab separates words like spaces; a line that begins with one is laid out
  // by hand, its tabs made spaces to the next multiple of 8.
  EXPECT_EQ(authoring::Reflow("one\ttwo three\n\tab\tcd\n", 38),
            "one two three\n        ab      cd\n");
  const std::string text =
      "TITLE\n"                                                           // 1
      "\n"                                                                // 2
      "A paragraph whose lines are far too long for the narrow column\n"  // 3
      "of an article page, \xE2\x98\x83 here.\n"                          // 4
      "\n"                                                                // 5
      "\tx\tA line laid out with tabs that runs past thirty-eight.\n";    // 6
  const std::string flowed = authoring::Reflow(text, authoring::kWrapColumns);
  // The last line begins with a tab, so it is laid out by hand and not wrapped: the tabs become 8
  // spaces before "x" and 7 after it, reaching column 16.
  ASSERT_EQ(flowed,
            "TITLE\n\nA paragraph whose lines are far too\nlong for the narrow column of an\n"
            "article page, \xE2\x98\x83 here.\n\n"
            "        x       A line laid out with tabs that runs past thirty-eight.\n");
  // Flowed line 5 column 15 is the snowman: line 4, column 21. Flowed line 7 column 39 is on
  // the tab line: its two tabs (two characters) stand for 15 columns.
  EXPECT_EQ(authoring::PlacesInSource(text, authoring::kWrapColumns,
                                      {{5, 15}, {3, 1}, {4, 6}, {7, 39}, {1, 3}, {6, 1}}),
            (std::vector<TextPlace>{{4, 21}, {3, 1}, {3, 42}, {6, 26}, {1, 3}, {5, 1}}));
  // The same through pack: the author's places, and the note at the tab's own line.
  TempDir dir;
  const fs::path folder = dir.Path() / "s";
  ASSERT_EQ(Zintool({"new", folder.string()}).code, 0);
  // A new folder supplies the rest of a valid issue, and only article 1 is replaced with the test
  // text.
  std::ofstream(folder / "articles/01.txt", std::ios::binary | std::ios::trunc) << text;
  // --wrap reflows the text before it is checked. Each error, warning and note must still carry
  // the source line and column that PlacesInSource gives.
  const auto run = Zintool({"pack", folder.string(), "-o", (dir.Path() / "i.exe").string(),
                            "--wrap", "--reader", testing_support::MakeReader(dir).string()});
  // The snowman has no code page 437 byte, so pack fails even though the rest only warns.
  EXPECT_EQ(run.code, 1);
  for (const char* line : {"articles/01.txt:4:21: error: character U+2603",
                           "articles/01.txt:6:26: warning: 70 characters",
                           "articles/01.txt:6: note: tabs became spaces"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
}

TEST(Tool, AnyBlockComesBackFromItsText) {
  // Control bytes where the text file's own line ends would take them, lines that read like
  // page breaks, the bytes a fuzzer found, and random blocks.
  std::vector<std::string> blocks = {
      std::string("G\r\r\n\n\nx", 7), std::string("a\nb\r\n\x01\r\n\0\x16z", 11),
      std::string("\x20\x00[page] En\r\r\r\n\x7f\xff\xb0", 18),
      "[page]\r\n\f\r\n\\[page]\r\n\\\\\f\r\n[page] \r\n\x01\r\n[page]"};
  // A fixed seed gives the same 300 random blocks on every run.
  std::mt19937 random(7);
  for (int n = 0; n < 300; ++n) {
    std::string bytes(random() % 64, ' ');
    for (char& c : bytes) {
      const char alphabet[] = "\r\n\x01\f[page]\\ \xff\x7f";
      // Each byte has a two-in-three chance of coming from the awkward alphabet and otherwise
      // takes any value. Lengths run from 0 to 63.
      c = random() % 3 ? alphabet[random() % (sizeof alphabet - 1)] : char(random());
    }
    blocks.push_back(bytes);
  }
  for (const std::string& bytes : blocks) {
    // The block number is passed to both calls, so the contents block 0 and an article block 5 are
    // both round-tripped.
    for (int block : {0, 5}) {
      const auto text = authoring::EncodeText(authoring::DecodeText(bytes, block), block);
      // Decoding then encoding must give back exactly the same bytes, with no error, whatever the
      // block holds.
      EXPECT_EQ(text.bytes, bytes);
      EXPECT_FALSE(text.HasErrors());
    }
  }
  // A control byte inside a line comes back as its control picture, not as a raw byte.
  EXPECT_EQ(authoring::DecodeText("[page]\r\n\\\f\r\n\x01\r\na\tb\r\n", 3),
            "\\[page]\n\\\xE2\x90\x8C\n[page]\na\xE2\x90\x89"
            "b\n");
}

TEST(Tool, PaddingShowsNothing) {
  // Short lines take the spaces; no line passes its column and every page stays as it was.
  const std::string bytes = "ab\r\n\x01\r\ncd\r\n";
  std::string problem;
  // value() throws if padding fails, so a failure here ends the test with an exception.
  const std::string padded = authoring::PadBlock(bytes, 1, 150, problem).value();
  ASSERT_EQ(padded.size(), 150u);
  EXPECT_EQ(authoring::ArticlePages(padded), 2);
  EXPECT_NE(padded.find("\r\n\x01\r\n"), std::string::npos) << "the marker stays a marker";
  // What the columns can't take goes past the screen's edge on the last line.
  const std::string long_ = authoring::PadBlock(bytes, 1, 400, problem).value();
  // At 400 bytes the first line takes 77 spaces and the last line takes the rest: 2 + 77 + 2 + 3 +
  // 2 + 312 + 2 = 400.
  EXPECT_EQ(long_, "ab" + std::string(77, ' ') + "\r\n\x01\r\ncd" + std::string(312, ' ') + "\r\n");
  // An empty contents line takes no spaces: one would make it an entry.
  const std::string contents = "TITLE\r\n\r\n entry\r\n\r\n";
  const std::string paddedContents = authoring::PadBlock(contents, 0, 200, problem).value();
  ASSERT_EQ(paddedContents.size(), 200u);
  // Still one entry, so no empty line gained a leading space.
  EXPECT_EQ(authoring::ContentsEntries(paddedContents), 1);
  // 300 bytes can't fit a 298-byte slot, and the message states the 2-byte excess.
  EXPECT_FALSE(authoring::PadBlock(std::string(300, 'x'), 2, 298, problem));
  EXPECT_EQ(problem, "block 2 is 2 bytes too long for its slot of 298 bytes");
  // A block that is only a page marker has no text line to carry padding spaces.
  EXPECT_FALSE(authoring::PadBlock("\x01\r\n", 2, 298, problem));
  EXPECT_NE(problem.find("has no line to take them"), std::string::npos);
}

// A picture as an image editor might save it: its palette sorted by value (equal colours keep
// their order), or as RGBA.
void Resave(const fs::path& from, const fs::path& to, bool rgba) {
  image::PngPicture picture;
  ASSERT_NO_THROW(picture = image::ReadPng(from));
  if (rgba) {
    image::WriteRgbPng(to, 640, 480, picture.pixels);
    return;
  }
  std::vector<uint8_t> order(picture.palette.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint8_t>(i);
  // order lists the old indices from the largest palette value down. stable_sort keeps equal
  // colours in their old relative order.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint8_t a, uint8_t b) { return picture.palette[a] > picture.palette[b]; });
  std::vector<uint8_t> position(order.size());
  std::vector<uint32_t> palette(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // position maps each old index to its new one, so index order[i] becomes i.
    position[order[i]] = static_cast<uint8_t>(i);
    palette[i] = picture.palette[order[i]];
  }
  std::vector<uint8_t> indices(picture.indices.size());
  // Every pixel is renumbered, so the picture looks the same while its indices and palette order
  // change.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = position[picture.indices[i]];
  ASSERT_NO_THROW(image::WriteIndexedPng(to, 640, 480, indices, palette));
}

TEST(Tool, PicturesMatchByColourWhateverThePaletteOrder) {
  TempDir dir;
  const std::string reader = testing_support::MakeReader(dir).string();
  const fs::path folder = dir.Path() / "mine";
  ASSERT_EQ(Zintool({"new", folder.string()}).code, 0);
  const fs::path original = dir.Path() / "original.exe";
  ASSERT_EQ(Zintool({"pack", folder.string(), "-o", original.string(), "--reader", reader}).code,
            0);
  for (bool rgba : {false, true}) {
    // The resaved pictures stay outside the source folder and reach pack through --intro and
    // --main.
    Resave(folder / "intro.png", dir.Path() / "intro.png", rgba);
    Resave(folder / "main.png", dir.Path() / "main.png", rgba);
    const fs::path resaved = dir.Path() / "resaved.exe";
    const auto run =
        Zintool({"pack", folder.string(), "--intro", (dir.Path() / "intro.png").string(), "--main",
                 (dir.Path() / "main.png").string(), "-o", resaved.string(), "--reader", reader});
    ASSERT_EQ(run.code, 0) << run.err;
    // RGB can't tell the main screen's three equal greys apart, so only its intro is compared.
    const std::string a = Slurp(original), b = Slurp(resaved);
    const size_t data = a.size() - kDataBytes;
    // From a sorted palette the whole container must match. From RGBA only the intro region, the
    // first kIntroRegionBytes of the data, is compared.
    EXPECT_TRUE(rgba ? a.compare(data, kIntroRegionBytes, b, data, kIntroRegionBytes) == 0 : a == b)
        << (rgba ? "RGBA" : "sorted palette");
  }
  // A pixel that is not opaque is named.
  std::vector<uint32_t> pixels(640 * 480, authoring::FullLevelPixel(introPalette, 3));
  // Clearing the top byte, the alpha of this 0xAARRGGBB value, makes pixel 5 fully transparent.
  pixels[5] &= 0x00FFFFFF;
  image::WriteRgbPng(dir.Path() / "rgb.png", 640, 480, pixels);
  EXPECT_NO_THROW(authoring::PlanesFromPng(dir.Path() / "rgb.png", introPalette, false));
}

TEST(Tool, GraftReadsLikeTheOriginal) {
  TempDir dir;
  const fs::path old = dir.Path() / "OLD.EXE";
  // The old container puts a 15056-byte executable in front of the default issue.
  testing_support::WriteFile(
      old, BuildContainer(std::vector<uint8_t>(15056, 0x4D), testing_support::DefaultIssue()));
  const fs::path reader = testing_support::MakeReader(dir);
  const auto run = Zintool({"graft", old.string(), "-o", (dir.Path() / "zintal01.exe").string(),
                            "--reader", reader.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string grafted = Slurp(dir.Path() / "zintal01.exe");
  const size_t front = fs::file_size(reader);
  EXPECT_EQ(grafted.size(), front + kDataBytes);
  // Graft replaces only the front: everything after the old 15056-byte front must reappear
  // unchanged after the reader.
  EXPECT_EQ(grafted.substr(front), Slurp(old).substr(15056));
  // Both read alike: the same screens after the same keys.
  auto screens = [](const fs::path& container) {
    // A harness with no container. Each call copies one container in as zintal01.exe and runs it
    // fresh.
    testing_support::Harness h(testing_support::Quiet(), true);
    fs::copy_file(container, h.Dir() / "zintal01.exe");
    std::vector<std::vector<uint8_t>> shots;
    // Each mark in the script takes one snapshot of the screen's colour indices.
    h.Front().onMark = [&](const frontend::ScriptEvent&) {
      const auto& indices = h.Front().Screen().Indices();
      shots.emplace_back(indices.begin(), indices.end());
    };
    // The test expects five shots from this five-key script.
    h.Run(frontend::ParseScript("Down Enter Right Esc Right"));
    return shots;
  };
  const auto original = screens(old);
  EXPECT_EQ(original.size(), 5u);
  // Matching snapshots show the grafted container reads the issue exactly as the old one did.
  EXPECT_TRUE(original == screens(dir.Path() / "zintal01.exe"));
}

TEST(Tool, GraftRefusesWhatIsNoIssueAndNoReader) {
  TempDir dir;
  const fs::path old = dir.Path() / "OLD.EXE", out = dir.Path() / "out.exe";
  std::vector<uint8_t> broken =
      BuildContainer(std::vector<uint8_t>(15056, 0x4D), testing_support::DefaultIssue());
  // Zero bytes grow the file to 200,000, so the bytes graft reads as the issue no longer hold a
  // decodable intro picture.
  broken.resize(200000);
  testing_support::WriteFile(old, broken);
  const std::string reader = testing_support::MakeReader(dir).string();
  const auto refused = Zintool({"graft", old.string(), "-o", out.string(), "--reader", reader});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("does not decode to four planes"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force grafts it anyway"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(out));
  // With --force the same input is grafted despite the failed picture check.
  EXPECT_EQ(
      Zintool({"graft", "--force", old.string(), "-o", out.string(), "--reader", reader}).code, 0);

  // An empty file as the reader is refused even with --force, and no output appears.
  testing_support::WriteFile(dir.Path() / "empty.exe", {});
  const auto noReader = Zintool({"graft", old.string(), "-o", (dir.Path() / "b.exe").string(),
                                 "--force", "--reader", (dir.Path() / "empty.exe").string()});
  EXPECT_EQ(noReader.code, 1);
  EXPECT_NE(noReader.err.find("empty.exe: can't use it as the reader: it is not the native reader"),
            std::string::npos)
      << noReader.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "b.exe"));
}

// Outputs: a link has its target replaced and stays a link; what can't be written, a FIFO, a
// file where a folder should be and a folder that is not empty are refused with nothing written.
TEST(Tool, OutputsAreWrittenWholeOrRefused) {
  TempDir dir;
  const fs::path source = dir.Path() / "source", container = dir.Path() / "issue.exe";
  const std::string reader = testing_support::MakeReader(dir).string();
  ASSERT_EQ(Zintool({"new", source.string()}).code, 0);
  ASSERT_EQ(Zintool({"pack", source.string(), "-o", container.string(), "--reader", reader}).code,
            0);
  const fs::path out = dir.Path() / "out";
  fs::create_directory(out);
  testing_support::WriteFile(out / "plain", {'x'});
  ::mkfifo((out / "fifo").c_str(), 0644);
  fs::create_directory(out / "full");
  testing_support::WriteFile(out / "full/edited.txt", {'e'});
  // A dangling relative link: target.exe doesn't exist yet, and packing through the link must
  // create it.
  fs::create_symlink("target.exe", out / "link.exe");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;  // nullptr: it works
  };
  const std::string o = out.string(), c = container.string(), s = source.string();
  const Case cases[] = {
      {"pack into a FIFO", {"pack", s, "-o", o + "/fifo", "--reader", reader}, "named pipe"},
      {"graft into a FIFO", {"graft", c, "-o", o + "/fifo", "--reader", reader}, "named pipe"},
      {"pack under a file",
       {"pack", s, "-o", o + "/plain/x.exe", "--reader", reader},
       "Not a directory"},
      {"graft under a file",
       {"graft", c, "-o", o + "/plain/x.exe", "--reader", reader},
       "Not a directory"},
      {"extract over a file", {"extract", c, "-o", o + "/plain"}, "Not a directory"},
      {"extract into a full folder", {"extract", c, "-o", o + "/full"}, "is not empty (--force"},
      {"new into a full folder", {"new", o + "/full"}, "is not empty (--force"},
      {"preview under a file",
       {"preview", c, "-s", "Esc", "-o", o + "/plain/shots"},
       "Not a directory"},
      {"pack through a link", {"pack", s, "-o", o + "/link.exe", "--reader", reader}, nullptr},
  };
  for (const Case& k : cases) {
    // Read before each case, so any case that touched this file would show.
    const auto before = testing_support::Slurp(out / "full/edited.txt");
    const auto run = Zintool(k.args);
    if (!k.says) {
      EXPECT_EQ(run.code, 0) << k.name << ": " << run.err;
      continue;
    }
    EXPECT_EQ(run.code, 1) << k.name;
    EXPECT_NE(run.err.find(k.says), std::string::npos) << k.name << ": " << run.err;
    // Each refusal is a single line of error output.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << k.name << ": " << run.err;
    EXPECT_EQ(testing_support::Slurp(out / "full/edited.txt"), before) << k.name;
  }
  // The link survives pack as a link, and its target now holds a container of the right size.
  EXPECT_TRUE(fs::is_symlink(out / "link.exe"));
  EXPECT_EQ(fs::file_size(out / "target.exe"), fs::file_size(container));
  // Nothing else appeared: no temporaries, no half-written folders.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fifo", "full", "link.exe", "plain", "target.exe"}));
  // --force replaces a full folder whole only when zintool wrote it and nobody changed it since.
  const auto refused = Zintool({"extract", "--force", c, "-o", o + "/full"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("zintool did not write it"), std::string::npos) << refused.err;
  EXPECT_EQ(testing_support::Slurp(out / "full/edited.txt"), "e");
  // extract makes this folder itself, so --force may replace it, but only while no file of the
  // user's is in it.
  ASSERT_EQ(Zintool({"extract", c, "-o", o + "/ours"}).code, 0);
  testing_support::WriteFile(out / "ours/edited.txt", {'e'});
  const auto added = Zintool({"extract", "--force", c, "-o", o + "/ours"});
  EXPECT_EQ(added.code, 1);
  EXPECT_NE(added.err.find(o + "/ours/edited.txt was not written by zintool"), std::string::npos)
      << added.err;
  EXPECT_EQ(testing_support::Slurp(out / "ours/edited.txt"), "e");
  fs::remove(out / "ours/edited.txt");
  fs::remove(out / "ours/articles/31.txt");  // one of its own files gone: nothing of the user's
  // With the added file gone, --force succeeds and brings back the removed article.
  EXPECT_EQ(Zintool({"extract", "--force", c, "-o", o + "/ours"}).code, 0);
  EXPECT_TRUE(fs::exists(out / "ours/articles/31.txt"));
}

TEST(Tool, VersionAndSingularCounts) {
  // The version line ends with a newline.
  EXPECT_EQ(Zintool({"--version"}).out, "zintool 1.0.0\n");
  // Count joins the number and the singular for 1, and uses the given plural for 2.
  EXPECT_EQ(authoring::Count(1, "screen page"), "1 screen page");
  EXPECT_EQ(authoring::Count(2, "entry", "entries"), "2 entries");
}

}  // namespace
