// The bad-input matrix: containers, streams and blocks that are wrong in every way we know of.
// Each gets the reader's defined behaviour or a clear run-time error, and nothing is written
// outside the planes (the sanitized build runs these too).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>

#include "authoring/reflow.h"
#include "image/png.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"

namespace {

using frontend::KeyDown;
using frontend::KeyUp;
using frontend::ScriptEvent;
using frontend::Tap;
using platform::Ending;
using platform::StopReason;
using testing_support::Harness;
using testing_support::Quiet;
using When = ScriptEvent::When;

// The result of one reader run as RunOn reports it: how it ended, the stop reason when there is
// one, the exit code, and the text the run-time wrote to its two consoles.
struct Outcome {
  Ending ending;
  std::optional<StopReason> stop;
  int exitCode;
  std::string out, err;
};

// Writes `file` as zintal01.exe in a fresh harness folder (a null pointer writes nothing), plays
// the script, and checks the reader's conduct before returning what happened.
Outcome RunOn(const std::vector<uint8_t>* file, std::vector<ScriptEvent> script,
              platform::MachineConfig config = Quiet()) {
  Harness h(config, true);
  if (file) testing_support::WriteFile(h.Dir() / "zintal01.exe", *file);
  const auto outcome = h.Run(std::move(script));
  // These checks hold for every run, so a case whose exit code is right still fails if the reader
  // drew outside the planes or faulted its heap.
  EXPECT_EQ(h.TheMachine().OffscreenWrites(), 0u);
  EXPECT_TRUE(h.U().runTime.HeapFaults().empty());
  // Only an exit with code 0 must have returned every block; a run that ends in a run-time error
  // is not held to it.
  if (outcome.ending == Ending::kExited && outcome.exitCode == 0) {
    EXPECT_EQ(h.U().runTime.BlocksInUse(), 0u) << "an orderly end gives every block back";
  }
  return {outcome.ending, outcome.stop, outcome.exitCode, h.U().runTime.ConsoleOut(),
          h.U().runTime.ConsoleErr()};
}

// Puts 100 bytes of 4Dh in front of the issue's data. The cases below cut the result at byte 101,
// which depends on this length.
std::vector<uint8_t> Container(const IssueData& issue) {
  return BuildContainer(std::vector<uint8_t>(100, 0x4D), issue);
}

// Files too short to hold a picture: each must end with exit code 100, and its error console must
// hold exactly the LoadPicture line.
TEST(BadInput, Containers) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int exitCode;
    const char* line;
  };
  // A whole, valid container. The second case keeps it from byte 101 on, which drops the 100 front
  // bytes and the first byte of the data.
  auto whole = Container(testing_support::DefaultIssue());
  const Case cases[] = {
      {"shorter than one picture", std::vector<uint8_t>(20000, 0x65), 100,
       "Runtime error 100 at LoadPicture.\n"},
      {"one byte short of its data", std::vector<uint8_t>(whole.begin() + 101, whole.end()), 100,
       "Runtime error 100 at LoadPicture.\n"},
      {"empty", {}, 100, "Runtime error 100 at LoadPicture.\n"},
  };
  // Each case is run with one key tap. A run that got past loading would need that tap to end.
  for (const Case& c : cases) {
    const Outcome o = RunOn(&c.file, Tap(0x01));
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(o.err, c.line) << c.name;
  }
}

// Every file, link and folder under `folder`, by relative name only. Bytes are not compared, so a
// file rewritten under the same name goes unseen here.
std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

// Files that are no container, or no file: the reader gives its run-time error, every tool
// subcommand one line naming the file and the reason, and nothing is written or left behind.
TEST(BadInput, FilesForTheReaderAndEveryTool) {
  namespace fs = std::filesystem;
  using Make = void (*)(const fs::path& at, const std::vector<uint8_t>& whole);
  // One kind of bad file. `make` builds it at a given path from the good container, so the same
  // file can be made for the reader, for each subcommand, and as an article.
  struct Case {
    const char* name;
    Make make;
    int readerExit;          // -1: any orderly end
    const char* readerSays;  // in the reader's console output
    const char* toolSays;    // for check, extract, preview and graft
    const char* asTextSays;  // for pack, as an article's file (nullptr: not a text case)
  };
  const Case cases[] = {
      {"missing", [](const fs::path&, const std::vector<uint8_t>&) {}, 2,
       "Runtime error 002 at LoadPicture.", "No such file or directory",
       "No such file or directory"},
      {"a directory",
       [](const fs::path& at, const std::vector<uint8_t>&) { fs::create_directory(at); }, 5,
       "Runtime error 005 at LoadPicture.", "Is a directory", "Is a directory"},
      {"empty",
       [](const fs::path& at, const std::vector<uint8_t>&) { testing_support::WriteFile(at, {}); },
       100, "Runtime error 100 at LoadPicture.", "the file is 0 bytes, shorter than the 145577",
       "has no line to take them"},
      {"cut to 1,000 bytes",
       [](const fs::path& at, const std::vector<uint8_t>& w) {
         // The first 1,000 bytes of the good container, far short of the data the tool asks for.
         testing_support::WriteFile(at, {w.begin(), w.begin() + 1000});
       },
       100, "Runtime error 100 at LoadPicture.", "the file is 1000 bytes, shorter", nullptr},
      {"one byte short of its data",
       [](const fs::path& at, const std::vector<uint8_t>& w) {
         // The last kDataBytes - 1 bytes, just one short of the data. The tool reports 145576, one
         // under the 145577 it needs.
         testing_support::WriteFile(at, {w.end() - kDataBytes + 1, w.end()});
       },
       100, "Runtime error 100 at LoadPicture.", "the file is 145576 bytes, shorter", nullptr},
      {"cut inside its data",
       [](const fs::path& at, const std::vector<uint8_t>& w) {
         // 200,000 bytes of a container with 97,000 in front of its data.
         std::vector<uint8_t> longer(200000, 0x4D);
         // Copies the container's first 103,000 bytes to offset 97,000, so the file is 200,000
         // bytes long, yet its data is cut partway. The reader may end in any orderly way.
         for (size_t i = 97000; i < longer.size(); ++i) longer[i] = w[i - 97000];
         testing_support::WriteFile(at, longer);
       },
       -1, "", ": error: ", nullptr},
      {"intro stream ends early",
       [](const fs::path& at, const std::vector<uint8_t>& w) {
         std::vector<uint8_t> spoilt = w;
         // Overwrites the intro region at the start of the data with literal bytes only, so the
         // intro stream ends before four planes are decoded. The reader still exits 0, while every
         // tool refuses.
         std::fill_n(spoilt.end() - kDataBytes, kIntroRegionBytes, 0x33);
         testing_support::WriteFile(at, spoilt);
       },
       0, "", "the intro picture's stream does not decode to four planes", nullptr},
      {"a FIFO",
       [](const fs::path& at, const std::vector<uint8_t>&) { ::mkfifo(at.c_str(), 0644); }, 5,
       "Runtime error 005 at LoadPicture.", "it is a named pipe, not a regular file",
       "it is a named pipe, not a regular file"},
      {"a link to /dev/zero",
       [](const fs::path& at, const std::vector<uint8_t>&) { fs::create_symlink("/dev/zero", at); },
       5, "Runtime error 005 at LoadPicture.", "it is a device, not a regular file",
       "it is a device, not a regular file"},
      {"a link loop",
       [](const fs::path& at, const std::vector<uint8_t>&) {
         // A link to its own name: resolving it loops until the system gives up, which the reader
         // turns into error 003.
         fs::create_symlink(at.filename(), at);
       },
       3, "Runtime error 003 at LoadPicture.", "Too many levels of symbolic links",
       "Too many levels of symbolic links"},
      {"a dangling link",
       [](const fs::path& at, const std::vector<uint8_t>&) { fs::create_symlink("gone", at); }, 2,
       "Runtime error 002 at LoadPicture.", "No such file or directory",
       "No such file or directory"},
      {"/proc/self/mem: size 0, yet it reads",
       [](const fs::path& at, const std::vector<uint8_t>&) {
         // /proc/self/mem reports a size of 0 yet can be read. Both the reader and the tools must
         // go by that size.
         fs::create_symlink("/proc/self/mem", at);
       },
       100, "Runtime error 100 at LoadPicture.", "the file is 0 bytes, shorter than the 145577",
       nullptr},
      {"50 MB of nothing",
       [](const fs::path& at, const std::vector<uint8_t>&) {
         // A 50 MB file that is all zero bytes. The reader gets as far as the contents and finds
         // no articles, the tools find no pictures, and pack refuses it as an article by its size
         // alone.
         testing_support::WriteFile(at, {});
         fs::resize_file(at, 50'000'000);
       },
       1, "ERROR: Too few articles, 0", "does not decode to four planes",
       "it is larger than the 16 MiB this reads"},
  };
  // One reader and one source folder are shared by every case. The pack step borrows article 05
  // and puts it back each time.
  testing_support::TempDir dir;
  const auto whole = Container(testing_support::DefaultIssue());
  const fs::path reader = testing_support::MakeReader(dir);
  const fs::path source = dir.Path() / "source";
  ASSERT_EQ(testing_support::Zintool({"new", source.string()}).code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader, with the file as its zintal01.exe.
    {
      // A fresh harness for each case, so no case sees another's zintal01.exe.
      Harness h(Quiet(), true);
      c.make(h.Dir() / "zintal01.exe", whole);
      const auto outcome = h.Run(frontend::Tap(0x01));
      EXPECT_EQ(outcome.ending, Ending::kExited);
      // readerExit of -1 leaves the exit code unchecked; the console text is still checked.
      if (c.readerExit >= 0) {
        EXPECT_EQ(outcome.exitCode, c.readerExit);
      }
      // The expected text may appear on either console, so the two are searched together.
      EXPECT_NE((h.TheMachine().ConsoleOut() + h.TheMachine().ConsoleErr()).find(c.readerSays),
                std::string::npos)
          << h.TheMachine().ConsoleOut() << h.TheMachine().ConsoleErr();
      EXPECT_EQ(h.TheMachine().OffscreenWrites(), 0u);
    }
    // Each subcommand that reads a container.
    const fs::path work = dir.Path() / "work";
    // `work` is made anew for each case and removed at the end, so `before` holds only the bad
    // file.
    fs::create_directory(work);
    const fs::path bad = work / "zintal01.exe";
    c.make(bad, whole);
    // Taken after the bad file is made, so the file itself is part of what must remain.
    const std::set<std::string> before = Entries(work);
    const std::vector<std::vector<std::string>> runs = {
        {"check", bad.string()},
        {"extract", bad.string(), "-o", (work / "out").string()},
        {"preview", bad.string(), "-s", "Esc", "-o", (work / "out").string()},
        {"graft", bad.string(), "-o", (work / "out.exe").string(), "--reader", reader.string()}};
    for (const auto& args : runs) {
      // The error_code form makes a missing path read as "not a folder" rather than throw.
      std::error_code noFolder;  // a folder is a source to check
      // check takes a folder as a source to check, so the directory case skips check alone.
      if (args[0] == "check" && fs::is_directory(bad, noFolder)) continue;
      const auto run = testing_support::Zintool(args);
      EXPECT_EQ(run.code, 1) << args[0];
      const std::string said = run.out + run.err;
      EXPECT_NE(said.find(c.toolSays), std::string::npos) << args[0] << ": " << said;
      // Each message must name the bad file, followed by ": ", wherever the reason appears.
      EXPECT_NE(said.find(bad.string() + ": "), std::string::npos) << args[0] << ": " << said;
      EXPECT_EQ(Entries(work), before) << args[0] << ": nothing written or left behind";
    }
    // pack, with the file as an article.
    if (c.asTextSays) {
      const fs::path article = source / "articles/05.txt";
      // Read before the remove: `make` cannot build a link, a folder or a pipe over an existing
      // file.
      const std::string kept = testing_support::Slurp(article);
      fs::remove(article);
      c.make(article, whole);
      const auto run =
          testing_support::Zintool({"pack", source.string(), "-o", (work / "out.exe").string(),
                                    "--reader", reader.string()});
      EXPECT_EQ(run.code, 1);
      EXPECT_NE(run.err.find(article.string() + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.asTextSays), std::string::npos) << run.err;
      EXPECT_EQ(Entries(work), before) << "pack: nothing written";
      // remove_all, because `make` may have made a folder here. The article's saved bytes are then
      // written back as a plain file for the next case.
      fs::remove_all(article);
      std::ofstream(article, std::ios::binary) << kept;
    }
    fs::remove_all(work);
  }
}

// A 50,000-byte heap cannot hold the text blocks. The reader stops with error 203 in
// LoadTextBlocks before any input is read.
TEST(BadInput, HeapTooSmallForTheBlocks) {
  auto file = Container(testing_support::DefaultIssue());
  platform::MachineConfig config = Quiet();
  config.heapBytes = 50000;
  const Outcome o = RunOn(&file, {}, config);
  EXPECT_EQ(o.exitCode, 203);
  EXPECT_EQ(o.err, "Runtime error 203 at LoadTextBlocks.\n");
}

TEST(BadInput, PictureStreams) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
  };
  // Whole run tokens that start with 65h, up to the region's size. For a 27,904-byte region that
  // is 9,301 tokens, or 27,903 bytes.
  std::vector<uint8_t> overruns;
  while (overruns.size() + 3 <= kIntroRegionBytes)
    overruns.insert(overruns.end(), {0x65, 0xFF, 0x5A});
  const Case cases[] = {
      {"runs that overrun every plane", overruns},
      {"ends early: all literals", std::vector<uint8_t>(kIntroRegionBytes, 0x33)},
      {"ends inside a run token", std::vector<uint8_t>(kIntroRegionBytes, 0x65)},
  };
  for (const Case& c : cases) {
    IssueData issue = testing_support::DefaultIssue();
    // Each bad stream goes to both pictures. The main copy is padded with zero bytes, or cut, to
    // kMainRegionBytes.
    issue.introStream = c.stream;
    issue.mainStream = c.stream;
    issue.mainStream.resize(kMainRegionBytes);
    auto file = Container(issue);
    const Outcome o = RunOn(&file, Tap(0x01));
    // A broken picture must not stop the reader: the tap ends it with code 0, and RunOn has
    // checked that nothing was drawn outside the planes.
    EXPECT_EQ(o.ending, Ending::kExited) << c.name;
    EXPECT_EQ(o.exitCode, 0) << c.name;
  }
}

// Contents blocks with 0, 30, 32 and 501 entries are each refused. StrangeBlocks runs with 31
// entries.
TEST(BadInput, ContentsEntryCounts) {
  struct Case {
    int entries;
    const char* line;
  };
  const Case cases[] = {{0, "ERROR: Too few articles, 0\n"},
                        {30, "ERROR: Too few articles, 30\n"},
                        {32, "ERROR: Too many articles, 32\n"},
                        {501, "ERROR: Too many articles, 501\n"}};
  for (const Case& c : cases) {
    IssueData issue = testing_support::DefaultIssue();
    std::string text;
    // Each entry is one line holding a single space.
    for (int e = 0; e < c.entries; ++e) text += " \r\n";
    // The zero case still has one line, with no entry in it, and the message still counts 0.
    if (c.entries == 0) text = "NO ENTRIES\r\n";
    testing_support::SetBlock(issue, 0, text);
    auto file = Container(issue);
    const Outcome o = RunOn(&file, {});
    // The refusal goes to the standard console, with exit code 1.
    EXPECT_EQ(o.exitCode, 1) << c.entries;
    EXPECT_EQ(o.out, c.line);
  }
}

TEST(BadInput, StrangeBlocks) {
  IssueData issue = testing_support::DefaultIssue();
  // Contents: entry 1 is 300 characters wide; articles: only control bytes, only markers, lines
  // of 300 characters, and two hundred and more screen pages.
  std::string contents = testing_support::ContentsText(31);
  // Adds 292 characters after the 8 of " Entry 1", making that entry 300 characters wide.
  contents.insert(contents.find(" Entry 1") + 8, std::string(292, 'x'));
  testing_support::SetBlock(issue, 0, contents);
  // Fills block 1 to its full table size with 01h bytes, written straight into the issue rather
  // than through SetBlock.
  issue.blocks[1] = std::string(kBlockTable[1], '\x01');
  std::string markers;
  while (markers.size() + 3 <= kBlockTable[2]) markers += "\x01\r\n";
  testing_support::SetBlock(issue, 2, markers);
  std::string wide;
  while (wide.size() + 302 <= kBlockTable[3]) wide += std::string(300, 'W') + "\r\n";
  testing_support::SetBlock(issue, 3, wide);
  std::string many;
  while (many.size() + 6 <= kBlockTable[5]) many += "a\r\n\x01\r\n";
  testing_support::SetBlock(issue, 5, many);
  auto file = Container(issue);

  // Through articles 1, 2, 3 with Right held on each, then on to 5 and its last page.
  std::vector<ScriptEvent> script = Tap(0x1C);
  // For each of articles 1 to 3, Right is held for 200 frames, then one tap moves on to the next
  // article.
  for (int article = 1; article <= 3; ++article) {
    script.push_back(KeyDown(0xE04D));
    script.push_back(KeyUp(0xE04D, When::kFramesAfter, 200));
    for (const auto& e : Tap(0xE050)) script.push_back(e);
  }
  // This run builds the reader's issue from `issue` itself. The RunOn below reads the same blocks
  // from the packed file.
  Harness h(issue, Quiet());
  for (const auto& e : Tap(0xE050)) script.push_back(e);
  script.push_back(KeyDown(0xE04D));
  // Right held for 205 × 22 = 4,510 frames, long enough to reach the last page.
  script.push_back(KeyUp(0xE04D, When::kFramesAfter, 205 * 22));
  const auto outcome = h.Run(script);
  EXPECT_EQ(outcome.stop, StopReason::kInputUsedUp);
  EXPECT_EQ(h.TheMachine().OffscreenWrites(), 0u);
  // Page 200 of 200: the indicator's last segment ends at byte column 77.
  EXPECT_EQ(h.Pixel(623, 88), 6);
  // The top text line of the last page is the block's final letter line.
  EXPECT_EQ(testing_support::ScreenLine(h, 8, 0), "a");

  // With no input the reader must still be running when the script runs out, neither exiting nor
  // faulting on these blocks.
  const Outcome o = RunOn(&file, {});
  EXPECT_EQ(o.stop, StopReason::kInputUsedUp);
}

}  // namespace

// Outcomes that once were unclear: each says what happened.
TEST(BadInput, ClearOutcomes) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  const fs::path source = dir.Path() / "s", container = dir.Path() / "i.exe";
  const std::string reader = testing_support::MakeReader(dir).string();
  ASSERT_EQ(testing_support::Zintool({"new", source.string()}).code, 0);
  ASSERT_EQ(testing_support::Zintool(
                {"pack", source.string(), "-o", container.string(), "--reader", reader})
                .code,
            0);
  // A preview that reaches its frame limit fails and says so.
  const auto limited =
      testing_support::Zintool({"preview", container.string(), "-s", "Wait:2147483647",
                                "--frame-limit", "300", "-o", (dir.Path() / "shots").string()});
  // The wait runs far past 300 frames, so the limit is what ends the run, and it is reported as a
  // failure.
  EXPECT_EQ(limited.code, 1);
  EXPECT_NE(limited.err.find("stopped at the frame limit (300 frames"), std::string::npos)
      << limited.err;
  // --wrap keeps an escaped page word on a line of its own.
  EXPECT_EQ(authoring::Reflow("one two\n\\[page]\nthree\n", authoring::kWrapColumns),
            "one two\n\\[page]\nthree\n");
  // An index past the picture's own palette is named as such.
  const std::string palette = std::string("\x00\x00\x00\x00\x00\xAA\x00\xAA\x00\x00\xAA\xAA", 12);
  std::ofstream(source / "intro.png", std::ios::binary)
      << testing_support::PngFile(640, 480, 4, 3, palette, [](uint32_t y) {
           std::string row(1 + 320, '\0');
           // Row byte 3 is pixel byte 2, which holds pixels 4 and 5. 09h puts index 0 in pixel 4
           // and index 9 in pixel 5.
           if (y == 0) row[3] = 0x09;  // pixel (5, 0) is index 9
           return row;
         });
  const auto check = testing_support::Zintool({"check", source.string()});
  EXPECT_NE(check.out.find("intro.png: pixel (5, 0) is index 9, beyond the file's palette of 4 "
                           "entries"),
            std::string::npos)
      << check.out;
  fs::remove_all(source);  // edited: the author's now, so only they remove it
  ASSERT_EQ(testing_support::Zintool({"new", source.string()}).code, 0);
  // A text that is a link out of the source folder: a warning naming both, an error with --strict.
  testing_support::WriteFile(dir.Path() / "secret.txt", {'s', 'e', 'c', 'r', 'e', 't', '\n'});
  fs::remove(source / "articles/05.txt");
  // Resolved from the articles folder, ../../ climbs past the source folder to secret.txt in the
  // temporary folder.
  fs::create_symlink("../../secret.txt", source / "articles/05.txt");
  const auto linked = testing_support::Zintool({"check", source.string()});
  // Without --strict, a link that leads out of the source folder is only a warning, and check
  // succeeds.
  EXPECT_EQ(linked.code, 0);
  EXPECT_NE(linked.out.find((source / "articles/05.txt").string() + ": warning: it leads to " +
                            (dir.Path() / "secret.txt").string() + ", outside " + source.string()),
            std::string::npos)
      << linked.out;
  // The same link fails the check when --strict is given.
  EXPECT_EQ(testing_support::Zintool({"check", "--strict", source.string()}).code, 1);
}
