// A first issue of one's own, as an editor makes it: tabs in the texts, a picture from anywhere
// converted to the palette, a template with one's own title, and the tool's manners on a bad
// command line. The reader's words after a run-time error about its file are here too.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>

#include "authoring/container_image.h"
#include "authoring/issue_pictures.h"
#include "authoring/masthead_pictures.h"
#include "container/layout.h"
#include "frontends/sdl/end_message.h"
#include "image/png.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"

namespace {

namespace fs = std::filesystem;
using frontend::Tap;
using testing_support::Harness;
using testing_support::Quiet;
using testing_support::ScreenLine;
using testing_support::Slurp;
using testing_support::TempDir;
using testing_support::WriteText;
using testing_support::Zintool;

// Root of the source tree, from the build's ZINTAL_SOURCE_DIR macro; the manual-page test reads
// packaging/zintool.1 relative to it.
const fs::path kSource = ZINTAL_SOURCE_DIR;

// `zintool new` into dir/mine, with these extra arguments.
fs::path NewFolder(const TempDir& dir, std::vector<std::string> extra = {}) {
  // The folder is always named "mine", so a second call on the same TempDir aims at the same path;
  // tests that need a second fresh folder use another TempDir.
  const fs::path folder = dir.Path() / "mine";
  std::vector<std::string> args = {"new", folder.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto made = Zintool(args);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value; on failure the path is still returned and later steps fail on their own.
  EXPECT_EQ(made.code, 0) << made.err;
  return folder;
}

// Packs a folder behind the stand-in reader; the data, ready for a harness.
IssueData Pack(const TempDir& dir, const fs::path& folder,
               testing_support::ToolRun* run = nullptr) {
  // The output name is fixed, so packing twice in one TempDir overwrites the earlier file.
  const fs::path out = dir.Path() / "mine.exe";
  const auto packed = Zintool({"pack", folder.string(), "-o", out.string(), "--reader",
                               testing_support::MakeReader(dir).string()});
  // The run is copied out before the exit code is checked, so callers can read its stderr notes
  // even when packing succeeded.
  if (run) *run = packed;
  EXPECT_EQ(packed.code, 0) << packed.err;
  const std::string bytes = Slurp(out);
  // The whole packed file is handed over as one byte span; tests then look into the returned
  // blocks.
  return SplitContainer({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TEST(OwnIssue, ATabPacksToSpacesAndTheReaderShowsEveryLetter) {
  TempDir dir;
  const fs::path folder = NewFolder(dir);
  WriteText(folder / "articles/01.txt", "TITLE\n\tIndented with a tab here.\nab\tcd\t!\n");
  testing_support::ToolRun run{};
  const IssueData issue = Pack(dir, folder, &run);
  // Said once for the file, at the first line with a tab.
  EXPECT_NE(run.err.find("articles/01.txt:2: note: tabs became spaces, to the next multiple of 8 "
                         "columns"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("note", run.err.find("note") + 1), std::string::npos) << run.err;
  Harness h(issue, Quiet());
  h.Run(Tap(testing_support::kEnter));
  EXPECT_EQ(ScreenLine(h, 8, 0), "TITLE");
  EXPECT_EQ(ScreenLine(h, 8, 1), "        Indented with a tab here.");
  EXPECT_EQ(ScreenLine(h, 8, 2), "ab      cd      !");
}

TEST(OwnIssue, OtherControlBytesAreErrorsAndContainersKeepThemAsPictures) {
  TempDir dir;
  const fs::path folder = NewFolder(dir);
  // The literal is split so that the hex escapes stop where intended: written whole, "\x01b" and
  // "\x1Be" would swallow the following hex-digit letters. With 1-based columns, "Bad" fills 1–3,
  // byte 1 is column 4, "byte and " fills 5–13 and byte 27 is column 14.
  WriteText(folder / "articles/02.txt",
            "TITLE\nBad\x01"
            "byte and \x1B"
            "escape\n");
  const auto refused = Zintool({"pack", folder.string(), "-o", (dir.Path() / "x.exe").string(),
                                "--reader", testing_support::MakeReader(dir).string()});
  EXPECT_EQ(refused.code, 1);
  for (const char* where : {"articles/02.txt:2:4: error: control byte 1 would end the line here",
                            "articles/02.txt:2:14: error: control byte 27"}) {
    EXPECT_NE(refused.err.find(where), std::string::npos) << refused.err;
  }
  // A refused pack leaves no output file behind.
  EXPECT_FALSE(fs::exists(dir.Path() / "x.exe"));
  // Written as control pictures (what extract writes for such bytes), they pack as the bytes.
  WriteText(folder / "articles/02.txt",
            "TITLE\nBad\xE2\x90\x81"
            "byte\n");
  const IssueData issue = Pack(dir, folder);
  // The three-byte sequence in the source text became the single byte 1 in the packed data; the
  // literal is split again so the escape does not take the "b".
  EXPECT_NE(issue.blocks[2].find("\x01"
                                 "byte"),
            std::string::npos);
}

// A photo-like picture: a sky from deep blue to pale, a sun with a soft edge, hills in front,
// every pixel its own shade.
void WritePhoto(const fs::path& path, int width, int height) {
  // Row-major ARGB pixels, indexed y * width + x.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // t runs from 0 on the top row to just under 1 on the bottom row, so the sky lightens
      // downward.
      const double t = static_cast<double>(y) / height;
      double r = 20 + 160 * t, g = 40 + 150 * t, b = 120 + 120 * t;
      // Distance from the sun's centre (70% across, 35% down), measured in units of 12% of the
      // height.
      const double sun = std::hypot(x - width * 0.7, y - height * 0.35) / (height * 0.12);
      if (sun < 1.5) {
        // glow is 1 where sun < 0.5 and falls to 0 at 1.5; at sun = 1.0, glow = 0.5 moves each
        // channel halfway toward the sun colour.
        const double glow = std::clamp(1.5 - sun, 0.0, 1.0);
        r += (255 - r) * glow;
        g += (230 - g) * glow;
        b += (150 - b) * glow;
      }
      // The hill line waves around 70% of the height by up to 8%, with one sine period across the
      // width.
      if (y > height * (0.7 + 0.08 * std::sin(x * 6.283 / width))) {
        r = 30 + 20 * t;
        g = 70 + 60 * t;
        b = 40;
      }
      // Clamping before the cast keeps every channel within 0..255.
      const auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
      // The alpha byte is set to 0xFF, so every pixel is opaque.
      pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
    }
  }
  ASSERT_NO_THROW(image::WriteRgbPng(path, width, height, pixels));
}

TEST(OwnIssue, APhotoConvertedByPicturePacks) {
  TempDir dir;
  const fs::path folder = NewFolder(dir);
  const fs::path photo = dir.Path() / "photo.png";
  WritePhoto(photo, 800, 600);
  // Not 640x480: --fit says how.
  const auto unfit = Zintool(
      {"picture", photo.string(), "-o", (folder / "intro.png").string(), "--palette", "intro"});
  // Exit 1, not the usage code 2: the command line is well formed, but the picture is the wrong
  // size.
  EXPECT_EQ(unfit.code, 1);
  EXPECT_NE(unfit.err.find("800x600, not 640x480; --fit scales it"), std::string::npos)
      << unfit.err;
  // Colour by colour, with or without dithering, the picture either fits or is refused; it is
  // never written when pack would refuse it.
  for (const char* dither : {"none", "ordered", "diffusion"}) {
    const fs::path out = dir.Path() / (std::string(dither) + ".png");
    const auto run = Zintool({"picture", photo.string(), "-o", out.string(), "--palette", "intro",
                              "--fit", "--exact", "--dither", dither});
    if (run.code == 0) {
      EXPECT_LE(EncodePicture(authoring::PlanesFromPng(out, introPalette, false)).size(),
                static_cast<size_t>(kIntroRegionBytes))
          << dither;
    } else {
      EXPECT_EQ(run.code, 1) << dither << run.err;
      EXPECT_NE(run.err.find("bytes; the intro's region holds 27,904"), std::string::npos)
          << run.err;
      EXPECT_FALSE(fs::exists(out)) << dither;
    }
  }
  const auto intro = Zintool({"picture", photo.string(), "-o", (folder / "intro.png").string(),
                              "--palette", "intro", "--fit"});
  ASSERT_EQ(intro.code, 0) << intro.err;
  // The literal is split before the final "E" so that the hex escape does not take it as a digit.
  EXPECT_TRUE(std::regex_search(intro.out,
                                std::regex("\n  fits: [0-9,]+ of 27,904 bytes; mean \xCE\x94"
                                           "E [0-9.]+, largest [0-9.]+ at \\([0-9]+, [0-9]+\\)\n")))
      << intro.out;
  EXPECT_NE(intro.out.find("(scaled from 800x600)"), std::string::npos) << intro.out;
  const auto main = Zintool({"picture", photo.string(), "-o", (folder / "main.png").string(),
                             "--palette", "main", "--fit"});
  ASSERT_EQ(main.code, 0) << main.err;
  EXPECT_NE(main.out.find("rows 100..439 are colour 2, the text area"), std::string::npos);
  // The packed result is discarded; Pack's exit-code check alone shows that both converted
  // pictures pack.
  Pack(dir, folder);
  // The input is never the output.
  const auto same =
      Zintool({"picture", photo.string(), "-o", photo.string(), "--palette", "intro", "--fit"});
  // Writing over the input is refused with exit 1.
  EXPECT_EQ(same.code, 1);
  EXPECT_NE(same.err.find("it is the picture being converted"), std::string::npos) << same.err;
}

TEST(OwnIssue, NewDrawsItsOwnTitleAndPalettes) {
  TempDir dir;
  const fs::path folder = NewFolder(dir, {"--title", "H\xC3\xA9LLO WORLD", "--date", "MAY 1994"});
  const IssueData issue = Pack(dir, folder);
  Harness h(issue, Quiet());
  // With no keys, the reader stays on its first page.
  h.Run();  // the contents page, under the main picture's masthead
  const PlaneSet drawn =
      authoring::DrawMain(authoring::MastheadFrom("H\xC3\xA9LLO WORLD", "MAY 1994"));
  int differ = 0;
  // Compares the top 80 rows, all 640 pixels wide, with the masthead drawn directly from the same
  // title and date; differ counts mismatched pixels.
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 640; ++x) differ += h.Pixel(x, y) != testing_support::PixelOf(drawn, x, y);
  }
  EXPECT_EQ(differ, 0);
  // The default is neutral, and it is not the built-in picture.
  TempDir plain;
  // A separate TempDir is used because NewFolder always creates "mine".
  const fs::path neutral = NewFolder(plain);
  const PlaneSet planes = authoring::PlanesFromPng(neutral / "main.png", mainPalette, true);
  EXPECT_EQ(planes, authoring::DrawMain(authoring::MastheadFrom("MY MAGAZINE", "")));
  // rfind(..., 0) == 0 tests that the text starts with the title.
  EXPECT_EQ(Slurp(neutral / "contents.txt").rfind("MY MAGAZINE", 0), 0u);
  // The palettes for paint programs.
  const std::string gpl = Slurp(neutral / "main.gpl");
  EXPECT_EQ(gpl.rfind("GIMP Palette\n", 0), 0u);
  // Four header lines plus one line for each of the 16 colours.
  EXPECT_EQ(std::count(gpl.begin(), gpl.end(), '\n'), 4 + 16);
  image::PngPicture swatches;
  // ASSERT, so that the swatch palette is not inspected after a failed read.
  ASSERT_NO_THROW(swatches = image::ReadPng(neutral / "intro-palette.png"));
  EXPECT_EQ(swatches.palette.size(), 16u);
  // A title the reader has no letters for.
  const auto bad = Zintool({"new", (dir.Path() / "bad").string(), "--title", "\xE2\x98\x83"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("--title: column 1: character U+2603"), std::string::npos) << bad.err;
}

TEST(OwnIssue, AnOffPalettePictureNamesTheColoursAndTheWayOut) {
  TempDir dir;
  const fs::path folder = NewFolder(dir);
  // Every pixel has the same off-palette colour, so the reported first pixel is (0, 0) and the
  // count is 640 × 480 = 307200.
  ASSERT_NO_THROW(image::WriteRgbPng(folder / "intro.png", 640, 480,
                                     std::vector<uint32_t>(640 * 480, 0xFF000080)));
  const auto run = Zintool({"check", folder.string()});
  EXPECT_EQ(run.code, 1);
  // check reports this on stdout, not stderr.
  EXPECT_NE(run.out.find("pixel (0, 0) is #000080, none of the issue's 16 colours (307200 such "
                         "pixels in all); the intro palette is 0 #000000, 1 #"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("; 'zintool picture IN -o intro.png --palette intro' converts any "
                         "picture"),
            std::string::npos)
      << run.out;
}

TEST(OwnIssue, CheckSaysWhereASlotRunsOutAndWhatEachUses) {
  TempDir dir;
  const fs::path folder = NewFolder(dir);
  std::string text = "TITLE\n";
  // Each line has 21 characters plus CR LF, giving 23 bytes; the title line is 5 + 2 = 7.
  for (int n = 0; n < 30; ++n) text += "A line of twenty-two.\n";  // 23 bytes each with CR LF
  WriteText(folder / "articles/02.txt", text);                     // 7 + 690 bytes in a slot of 298
  const auto run = Zintool({"check", folder.string()});
  EXPECT_EQ(run.code, 1);
  // 7 + 12 x 23 = 283 bytes fit; the 13th line (line 14) is where the slot runs out.
  EXPECT_NE(run.out.find("articles/02.txt:14: error: the text runs out of its slot of 298 bytes "
                         "on this line: it is 697 bytes, 399 too many"),
            std::string::npos)
      << run.out;
  // The temporary TempDir lives until the end of the full expression, so the tool runs on the
  // folder before it is removed.
  const auto fine = Zintool({"check", NewFolder(*std::make_unique<TempDir>()).string()});
  EXPECT_NE(fine.out.find(" 5 articles/05.txt  "), std::string::npos) << fine.out;
  // A fresh issue's fifth article must report its use against a 3739-byte slot.
  EXPECT_TRUE(std::regex_search(fine.out, std::regex(" 5 articles/05.txt  [0-9]+ of 3739 bytes, "
                                                     "[0-9]+ left")))
      << fine.out;
}

TEST(OwnIssue, UsageErrorsExit2WithOneLine) {
  // Each entry is a malformed or incomplete command line; every one must exit 2 with one line on
  // stderr, a hint, and nothing on stdout.
  const std::vector<std::vector<std::string>> table = {
      {},
      {"--bogus"},
      {"pack"},
      {"pack", "folder"},
      {"check", "a", "b"},
      {"new", "x", "--title"},
      {"picture", "in.png", "-o", "out.png"},
      {"picture", "in.png", "-o", "out.png", "--palette", "sunset"},
      {"picture", "in.png", "-o", "out.png", "--palette", "intro", "--dither", "random"},
      {"picture", "in.png", "-o", "out.png", "--palette", "intro", "--dither", "ordered"},
      {"preview", "x.exe", "-o", "shots", "-f", "ten"},
      {"graft", "x.exe", "--force"},
  };
  for (const auto& args : table) {
    const auto run = Zintool(args);
    std::string line;
    // The arguments are joined with spaces only to label failure messages.
    for (const std::string& arg : args) line += arg + " ";
    EXPECT_EQ(run.code, 2) << line << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << run.err;
    EXPECT_NE(run.err.find("; try 'zintool"), std::string::npos) << line << run.err;
    EXPECT_EQ(run.out, "") << line;
  }
  // Asking for help is not a usage error: it exits 0.
  EXPECT_EQ(Zintool({"pack", "--help"}).code, 0);
}

TEST(OwnIssue, AnUnknownKeyNameListsTheKeys) {
  TempDir dir;
  const fs::path folder = NewFolder(dir);
  const fs::path issue = dir.Path() / "mine.exe";
  // The tool is called directly because only the packed file is needed, not its split data.
  ASSERT_EQ(Zintool({"pack", folder.string(), "-o", issue.string(), "--reader",
                     testing_support::MakeReader(dir).string()})
                .code,
            0);
  const auto key =
      Zintool({"preview", issue.string(), "-s", "Down Dwn", "-o", (dir.Path() / "shots").string()});
  EXPECT_EQ(key.code, 1);
  EXPECT_NE(key.err.find("unknown key \"Dwn\" in script step \"Dwn\"; the keys are Enter Esc"),
            std::string::npos)
      << key.err;
  // The key list must include Down as a whole word, surrounded by spaces.
  EXPECT_NE(key.err.find(" Down "), std::string::npos) << key.err;
}

TEST(OwnIssue, GraftOfANonIssueSaysSoFirstAndCountsTheWarnings) {
  TempDir dir;
  const fs::path junk = dir.Path() / "junk.bin";
  std::string bytes(200000, '\0');
  // Each byte is (i * 7919) % 251 + 1, which always lies in 1..251 and is never zero.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251 + 1);
  WriteText(junk, bytes);
  const auto run = Zintool({"graft", junk.string(), "-o", (dir.Path() / "out.exe").string()});
  EXPECT_EQ(run.code, 1);
  // rfind(..., 0) == 0 requires the not-written verdict to be the very first thing on stderr.
  EXPECT_EQ(run.err.rfind("zintool: " + (dir.Path() / "out.exe").string() + ": not written: " +
                              junk.string() + " is not an issue the reader can read",
                          0),
            0u)
      << run.err;
  // Individual warnings are not printed; only their count appears, and it must be the last line.
  EXPECT_EQ(run.err.find(": warning: "), std::string::npos) << run.err;
  EXPECT_TRUE(std::regex_search(run.err, std::regex("zintool: and [0-9]+ warnings \\(zintool "
                                                    "check .*junk.bin lists them\\)\n$")))
      << run.err;
}

TEST(OwnIssue, TheReaderSaysWhyItsFileEndedIt) {
  TempDir dir;
  const fs::path small = dir.Path() / "passwd";
  // At 2,000 bytes the file is far shorter than the 145,577 bytes of issue data the message cites.
  WriteText(small, std::string(2000, 'x'));
  frontend::IssueSearch search;
  search.issue = small;
  search.found = true;
  // Exit code 100 with a found file gives the size explanation; codes 0 and 203 give no message.
  EXPECT_EQ(frontend::WhyTheReaderEnded(100, search),
            small.string() +
                " is 2,000 bytes, shorter than an issue (its data alone are 145,577 "
                "bytes): not an issue, or one cut short");
  EXPECT_EQ(frontend::WhyTheReaderEnded(0, search), "");
  EXPECT_EQ(frontend::WhyTheReaderEnded(203, search), "");
  // Code 2 on a path that does not exist names that path as not found.
  search.issue = dir.Path() / "gone.exe";
  EXPECT_NE(frontend::WhyTheReaderEnded(2, search).find("gone.exe was not found"),
            std::string::npos);
  // When no issue was found, the tried entries are joined with ", " after a fixed prefix.
  search.found = false;
  search.tried = {"a: no such file", "b: no such file"};
  EXPECT_EQ(frontend::WhyTheReaderEnded(2, search),
            "can't open an issue: tried a: no such file, b: no such file");
}

// Every subcommand and every option the tool's --help shows is in its manual page.
TEST(OwnIssue, TheManualPageListsEveryCommandAndOption) {
  std::string page = Slurp(kSource / "packaging/zintool.1");
  // Roff writes hyphens as "\-"; they are replaced so that option names match plain text. The
  // search restarts from the beginning after each replacement.
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  // An option is one or two dashes and a lowercase name, preceded by a space, a comma or the very
  // start of the text; group 2 captures the name.
  const std::regex option("(^|[ ,])(--?[a-z][a-z-]*)");
  for (const char* command : {"new", "picture", "pack", "check", "extract", "preview", "graft"}) {
    // Each command needs a ".BI" line in the page.
    EXPECT_NE(page.find(std::string(".BI ") + command + " "), std::string::npos) << command;
    const std::string help = Zintool({command, "--help"}).out;
    std::set<std::string> options;
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
      options.insert((*it)[2]);
    }
    // Guards against an empty help text passing without any option being checked.
    EXPECT_FALSE(options.empty()) << command;
    for (const std::string& name : options) {
      if (name == "-h" || name == "--help") continue;
      EXPECT_NE(page.find(name), std::string::npos) << command << " " << name;
    }
  }
}

}  // namespace
