/*
 * Implements pack, check, extract, preview and graft on the authoring and files libraries. A
 * container is read only by its last kDataBytes, split by SplitIssue into picture streams and text
 * blocks, and judged by Inspect; a source folder goes through LoadSource. Outputs are written
 * either through files::FileOutput or through a StagedFolder that is committed once every file is
 * in place. Commands that write first check their input and return 1 without writing when it can't
 * be used, except graft with --force; a failure that ends a command is thrown as ToolError.
 */
#include "tools/zintool/commands.h"

#include <unistd.h>

#include <ostream>

#include "app/main.h"
#include "authoring/block_padding.h"
#include "authoring/issue_pictures.h"
#include "authoring/page_counts.h"
#include "authoring/picture_encoder.h"
#include "authoring/plural.h"
#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "authoring/tool_error.h"
#include "files/file_output.h"
#include "files/output_guard.h"
#include "files/staged_folder.h"
#include "files/temporaries.h"
#include "frontends/headless/headless.h"
#include "frontends/headless/script.h"
#include "image/png.h"
#include "platform/reader_mark.h"
#include "platform/run.h"

namespace tools {

using authoring::Count;
using authoring::ToolError;

namespace {

// A container's data, split; throws ToolError naming the file when it is too short.
IssueData SplitIssue(std::span<const uint8_t> bytes, const fs::path& path) {
  // SplitContainer reports data it can't split as invalid_argument; rewrapping it as ToolError
  // names the file and what was being done.
  try {
    return SplitContainer(bytes);
  } catch (const std::invalid_argument& e) {
    throw ToolError(files::Problem(path, "read the issue", e.what()));
  }
}

// Only the data are read: a container of any size is as quick to open as a small one.
std::vector<uint8_t> ReadIssueBytes(const fs::path& path) {
  // Reads only the final kDataBytes of the file, where the issue data sit behind the reader.
  return files::ReadTail(path, kDataBytes);
}

IssueData ReadIssue(const fs::path& path) {
  return SplitIssue(ReadIssueBytes(path), path);
}

// The text an author would edit: without padding when pack gives the same bytes back from it,
// else exactly as stored.
std::string AuthorText(const std::string& block, int n) {
  // A round trip: decode, strip padding, encode and pad again. The trimmed text is offered only
  // when this rebuilds the stored block byte for byte, so extracting and then packing gives back
  // the same block.
  const std::string text = authoring::DecodeText(block, n);
  const std::string trimmed = authoring::WithoutPadding(text);
  const authoring::EncodedText encoded = authoring::EncodeText(trimmed, n);
  // A ToolError from PadBlock is treated like an encoding error: the stored text is returned as it
  // is.
  try {
    if (!encoded.HasErrors() &&
        authoring::PadBlock(encoded.bytes, n, kBlockTable[n], "") == block) {
      return trimmed;
    }
  } catch (const ToolError&) {
  }
  return text;
}

void ReportOn(const IssueData& issue, const std::vector<size_t>& textSizes,
              const std::vector<std::string>& texts, std::ostream& out) {
  out << "pictures:\n";
  // One plane set is reused for both pictures; `used` receives the byte count printed as "N of
  // REGION bytes".
  PlaneSet planes{};
  uint32_t used = 0;
  // A source folder's picture that could not be read has no stream: its problem says why.
  const auto picture = [&](const std::vector<uint8_t>& stream, int32_t region) {
    const bool ok = DecodeToPlanes(stream, planes, &used);
    // There are three outcomes: decoded; empty while reporting on a folder (textSizes non-empty),
    // where the folder's own findings give the reason; anything else is called malformed.
    return (ok ? std::to_string(used) + " of " + std::to_string(region) + " bytes"
            : stream.empty() && !textSizes.empty()
                ? std::string("not read")
                : "malformed, a region of " + std::to_string(region) + " bytes");
  };
  out << "  intro        " << picture(issue.introStream, kIntroRegionBytes) << "\n";
  out << "  main screen  " << picture(issue.mainStream, kMainRegionBytes) << "\n";
  out << "blocks:\n";
  for (int n = 0; n < kBlockCount; ++n) {
    // A folder's texts as encoded, padded or not (one too long for its slot is not padded).
    const bool fromFolder = !textSizes.empty();
    const size_t textBytes = fromFolder ? textSizes[n] : issue.blocks[n].size();
    const std::string& shown = fromFolder ? texts[n] : issue.blocks[n];
    // The index is right-aligned to two columns. For example, 1200 bytes in a 1000-byte slot
    // prints "200 too many", and 900 bytes prints "100 left".
    out << "  " << (n < 10 ? " " : "") << n << " " << BlockFile(n) << "  " << textBytes << " of "
        << kBlockTable[n] << " bytes, "
        << (textBytes <= kBlockTable[n] ? std::to_string(kBlockTable[n] - textBytes) + " left"
                                        : std::to_string(textBytes - kBlockTable[n]) + " too many");
    // A folder text larger than a block can be is not kept, so its size differs from the shown
    // string and no pages are counted.
    if (shown.size() != textBytes) {
      out << ", too long to cut into pages\n";
    } else if (n == 0) {
      out << ", " << Count(authoring::ContentsEntries(shown), "entry", "entries") << " on "
          << Count(authoring::ContentsPages(shown), "contents page") << "\n";
    } else {
      out << ", " << Count(authoring::ArticlePages(shown), "screen page") << "\n";
    }
  }
}

bool LooksLikeExecutable(std::span<const uint8_t> bytes) {
  constexpr std::string_view kElf =
      "\x7F"
      "ELF";
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Two things are needed: the kElf header bytes at the start and platform::kReaderMark somewhere
  // in the file. An arbitrary executable without the mark is therefore refused.
  return text.starts_with(kElf) && text.find(platform::kReaderMark) != std::string_view::npos;
}

}  // namespace

fs::path DefaultReader() {
  std::error_code error;
  // The running tool's own path comes from /proc; when it can't be read, the search starts from
  // the current folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path folder = error ? fs::path(".") : self.parent_path();
  // Installed, the reader sits beside the tool; in the build tree it is one folder up.
  for (const fs::path& candidate :
       {folder / "zintal-reader", folder.parent_path() / "zintal-reader"}) {
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  // When neither candidate exists, the path beside the tool is returned, so the later read's
  // problem names that path.
  return folder / "zintal-reader";
}

std::vector<uint8_t> ReadReader(const fs::path& path) {
  // The read is capped at kMostContainerBytes, and the check then looks at all the bytes read.
  std::vector<uint8_t> bytes = files::ReadWhole(path, kMostContainerBytes);
  if (!LooksLikeExecutable(bytes)) {
    throw ToolError(files::Problem(path, "use it as the reader",
                                   "it is not the native reader executable (zintal-reader)"));
  }
  return bytes;
}

int Pack(const PackOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path reader = options.reader.empty() ? DefaultReader() : options.reader;
  // The output is set up before any input is read, with the source folder, both pictures and the
  // reader given as its inputs.
  files::FileOutput output(options.output,
                           {options.source, options.from.intro, options.from.main, reader});
  const SourceIssue source = LoadSource(options.source, options.from);
  // Findings are printed whatever the outcome, so warnings reach err even when the container is
  // written.
  source.findings.Print(err);
  if (source.findings.HasErrors()) {
    err << "zintool: " << files::Shown(options.output)
        << ": not written: " << source.findings.Summary() << "\n";
    return 1;
  }
  // The reader is read only after the source passed, so a bad source is reported without touching
  // the reader.
  const std::vector<uint8_t> executable = ReadReader(reader);
  output.Write(BuildContainer(executable, source.data), true);
  out << "wrote " << files::Shown(options.output) << ": " << executable.size()
      << " bytes of reader, " << kDataBytes << " bytes of issue\n";
  return 0;
}

int Check(const fs::path& path, bool strict, bool ascii, std::ostream& out, std::ostream&) {
  std::error_code error;
  Findings findings;
  // A folder is checked as pack would load it; anything else is read as a container.
  if (fs::is_directory(path, error)) {
    SourceOptions options;
    options.ascii = ascii;
    const SourceIssue source = LoadSource(path, options);
    ReportOn(source.data, source.textSizes, source.texts, out);
    findings = source.findings;
  } else {
    const IssueData issue = ReadIssue(path);
    ReportOn(issue, {}, {}, out);
    findings = Inspect(issue, path.string());
  }
  findings.Print(out);
  out << findings.Summary() << "\n";
  // The result is 1 on any error, and with --strict also on any warning, listed or only counted;
  // otherwise it is 0.
  return findings.HasErrors() ||
                 (strict && (!findings.warnings.empty() || findings.unlistedWarnings > 0))
             ? 1
             : 0;
}

int Extract(const fs::path& container, const fs::path& folder, bool force, std::ostream& out,
            std::ostream& err) {
  const IssueData issue = ReadIssue(container);
  PlaneSet intro{}, main{};
  // Both pictures are decoded before anything is staged, so a malformed stream leaves the target
  // folder untouched.
  if (!DecodeToPlanes(issue.introStream, intro) || !DecodeToPlanes(issue.mainStream, main)) {
    Inspect(issue, container.string()).Print(err);
    err << "zintool: " << files::Shown(folder) << ": not written: a picture's stream in "
        << files::Shown(container) << " is malformed\n";
    return 1;
  }
  files::StagedFolder staged(folder, files::FolderKind::kSource, force, {container});
  std::error_code error;
  // articles/ must exist in the staging folder before the article blocks, named articles/NN.txt by
  // BlockFile, are written into it.
  fs::create_directory(staged.Path() / "articles", error);
  if (error) throw ToolError(files::Problem(folder, "create articles/", error.message()));
  for (int n = 0; n < kBlockCount; ++n) staged.Write(BlockFile(n), AuthorText(issue.blocks[n], n));
  staged.WriteWith("intro.png", [&](const fs::path& at) {
    authoring::WritePicturePng(at, intro, introPalette);
  });
  staged.WriteWith("main.png",
                   [&](const fs::path& at) { authoring::WritePicturePng(at, main, mainPalette); });
  staged.Commit();
  out << "wrote " << files::Shown(folder)
      << ": contents.txt, articles/01.txt..31.txt, intro.png, main.png\n";
  return 0;
}

int Preview(const fs::path& container, const std::string& script, const fs::path& folder,
            const std::vector<uint64_t>& frames, bool mouse, std::ostream& out, std::ostream& err,
            uint64_t frameLimit) {
  // Only the data tail is read. Those same bytes are both inspected and written as the reader's
  // container, so the run sees exactly the data that were checked.
  const std::vector<uint8_t> bytes = ReadIssueBytes(container);
  const IssueData issue = SplitIssue(bytes, container);
  // Inspection errors stop the preview; warnings alone don't.
  if (const Findings findings = Inspect(issue, container.string()); !findings.errors.empty()) {
    findings.Print(err);
    err << "zintool: " << container.string() << ": not previewed: the reader can't read it ("
        << Count(findings.errors.size(), "error") << ")\n";
    return 1;
  }
  std::vector<frontend::ScriptEvent> events;
  try {
    events = frontend::ParseScript(script);
  } catch (const std::invalid_argument& e) {
    throw ToolError(std::string("script: ") + e.what());
  }
  // Its own folder: a new one, or one an earlier preview wrote and nobody changed, replaced
  // whole so that two runs never mix.
  files::StagedFolder shots(folder, files::FolderKind::kPreview, true, {container});
  // The reader finds its container by name in its current directory: give it one.
  std::string pattern = (fs::temp_directory_path() / "zintool-preview-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    throw ToolError(files::SystemProblem(fs::temp_directory_path(), "create a folder", errno));
  }
  const fs::path run = pattern;
  // The folder is registered as a temporary, which main's signal handling can remove; Cleanup
  // below removes it on every return or throw.
  files::Temporary registered(run, true);
  struct Cleanup {
    fs::path run;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(run, ignored);
    }
  } cleanup{run};
  // The container gets the name the reader looks for in its current directory.
  files::WriteAtomically(run / "zintal01.exe", bytes);

  frontend::HeadlessFrontEnd front;
  front.frameLimit = frameLimit;
  platform::MachineConfig config;
  config.currentDirectory = run;
  config.echoConsole = false;
  config.mousePresent = mouse;
  platform::Run reader(front, config);
  int taken = 0;
  std::string problem;
  // Shots are numbered in the order they are taken: 00-start.png first, then for example
  // 01-frame120.png. The characters ':', ',' and '/' become '_' so that a label can't form a path
  // or an odd name.
  auto capture = [&](const std::string& label) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d-%s.png", taken++, label.c_str());
    std::string safe = name;
    for (char& c : safe) {
      if (c == ':' || c == ',' || c == '/') c = '_';
    }
    try {
      auto& screen = front.Screen();
      shots.WriteWith(safe, [&](const fs::path& at) {
        image::WriteIndexedPng(at, platform::kScreenWidth, platform::kScreenHeight,
                               screen.Indices(), screen.Colours());
      });
    } catch (const files::FileError& e) {
      // A write failure is kept, only the first one, rather than thrown inside the reader's
      // callback; it is thrown once the run has ended. The failed shot's name is not printed.
      if (problem.empty()) problem = e.what();
      return;
    }
    out << files::Shown(folder / safe) << "\n";
  };
  front.onMark = [&](const frontend::ScriptEvent& mark) { capture(mark.label); };
  // This runs at each retrace; a frame number listed twice is captured twice.
  front.onRetrace = [&](uint64_t frame) {
    for (uint64_t wanted : frames) {
      if (wanted == frame) capture("frame" + std::to_string(frame));
    }
  };
  // The start mark is placed first, so the first shot comes before any scripted event.
  events.insert(events.begin(), frontend::Mark("start"));
  front.SetScript(events);
  const platform::RunOutcome outcome = reader.Execute(app::main);
  // A failed shot throws before Commit, so the shots of that run are never committed.
  if (!problem.empty()) throw ToolError(problem);
  shots.Commit();
  // A frame-limit stop still commits its shots but fails the command. A stop for any other reason
  // counts as success, whatever the exit code.
  if (outcome.ending == platform::Ending::kStopped &&
      outcome.stop == platform::StopReason::kFrameLimit) {
    err << "zintool: " << container.string() << ": the reader was stopped at the frame limit ("
        << frameLimit << " frames; --frame-limit sets it)\n";
    return 1;
  }
  // A reader that ended on its own with a non-zero code fails the command, and its console output
  // is appended to the message.
  if (outcome.ending != platform::Ending::kStopped && outcome.exitCode != 0) {
    err << "zintool: " << container.string() << ": the reader ended with exit code "
        << outcome.exitCode << ": " << outcome.consoleOut << outcome.consoleErr;
    return 1;
  }
  return 0;
}

int Graft(const fs::path& old, const fs::path& output, const fs::path& reader, bool force,
          std::ostream& out, std::ostream& err) {
  // Onto its own input is allowed: an atomic update of the reader in front of the data.
  const fs::path native = reader.empty() ? DefaultReader() : reader;
  // Only the reader is listed as an input of the output, so the output may be the old container
  // itself.
  files::FileOutput target(output, {native});
  const std::vector<uint8_t> bytes = ReadIssueBytes(old);
  const Findings findings = Inspect(SplitIssue(bytes, old), old.string());
  if (!findings.errors.empty()) {
    // The verdict first, then its reasons; the warnings of data that are no issue only counted.
    if (!force) {
      err << "zintool: " << files::Shown(output) << ": not written: " << files::Shown(old)
          << " is not an issue the reader can read (" << Count(findings.errors.size(), "error")
          << "; --force grafts it anyway)\n";
    }
    for (const std::string& line : findings.errors) err << line << "\n";
    if (!findings.warnings.empty()) {
      err << "zintool: and " << Count(findings.warnings.size(), "warning") << " (zintool check "
          << old.string() << " lists them)\n";
    }
    if (!force) return 1;
  }
  std::vector<uint8_t> file = ReadReader(native);
  const size_t readerBytes = file.size();
  // The last kDataBytes of the old file are appended unchanged after the reader's bytes.
  const std::span<const uint8_t> data = DataTail(bytes);  // long enough: it split above
  file.insert(file.end(), data.begin(), data.end());
  target.Write(file, true);
  out << "wrote " << files::Shown(output) << ": " << readerBytes << " bytes of reader, the last "
      << kDataBytes << " bytes of " << files::Shown(old) << "\n";
  return 0;
}

}  // namespace tools
