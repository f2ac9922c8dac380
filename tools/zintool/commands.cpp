#include "tools/zintool/commands.h"

#include <unistd.h>

#include <ostream>

#include "app/main.h"
#include "authoring/issue_pictures.h"
#include "authoring/issue_text.h"
#include "authoring/picture_encoder.h"
#include "frontends/headless/headless.h"
#include "frontends/headless/script.h"
#include "image/png.h"
#include "platform/reader_mark.h"
#include "platform/run.h"
#include "tools/zintool/staged_folder.h"

namespace tools {

using authoring::Count;
using authoring::ToolError;

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A container's data, split; throws ToolError naming the file when it is too short.
IssueData SplitIssue(std::span<const uint8_t> bytes, const fs::path& path) {
  try {
    return SplitContainer(bytes);
  } catch (const std::invalid_argument& e) {
    throw ToolError(files::Problem(path, "read the issue", e.what()));
  }
}

IssueData ReadIssue(const fs::path& path) {
  return SplitIssue(files::ReadWhole(path, kMostContainerBytes), path);
}

// The text an author would edit: without padding when pack gives the same bytes back from it,
// else exactly as stored.
std::string AuthorText(const std::string& block, int n) {
  const std::string text = authoring::DecodeText(block, n);
  const std::string trimmed = authoring::WithoutPadding(text);
  const authoring::EncodedText encoded = authoring::EncodeText(trimmed, n);
  try {
    if (!encoded.HasErrors() &&
        authoring::PadBlock(encoded.bytes, n, kBlockTable[n], "") == block) {
      return trimmed;
    }
  } catch (const ToolError&) {
  }
  return text;
}

void ReportOn(const IssueData& issue, const std::vector<std::string>& texts, std::ostream& out) {
  out << "pictures:\n";
  PlaneSet planes{};
  uint32_t used = 0;
  const bool introOk = DecodeToPlanes(issue.introStream, planes, &used);
  out << "  intro        " << (introOk ? std::to_string(used) : std::string("malformed")) << " of "
      << kIntroRegionBytes << " bytes\n";
  const bool mainOk = DecodeToPlanes(issue.mainStream, planes, &used);
  out << "  main screen  " << (mainOk ? std::to_string(used) : std::string("malformed")) << " of "
      << kMainRegionBytes << " bytes\n";
  out << "blocks:\n";
  for (int n = 0; n < kBlockCount; ++n) {
    const std::string& shown = issue.blocks[n];
    const size_t textBytes = texts.empty() ? shown.size() : texts[n].size();
    out << "  " << (n < 10 ? " " : "") << n << " " << BlockFile(n) << "  " << textBytes << " of "
        << kBlockTable[n] << " bytes, " << (kBlockTable[n] - static_cast<int>(textBytes))
        << " left";
    if (n == 0) {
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
  return text.starts_with(kElf) && text.find(platform::kReaderMark) != std::string_view::npos;
}

}  // namespace

fs::path DefaultReader() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path folder = error ? fs::path(".") : self.parent_path();
  // Installed, the reader sits beside the tool; in the build tree it is one folder up.
  for (const fs::path& candidate :
       {folder / "zintal-reader", folder.parent_path() / "zintal-reader"}) {
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return folder / "zintal-reader";
}

std::vector<uint8_t> ReadReader(const fs::path& path) {
  std::vector<uint8_t> bytes = files::ReadWhole(path, kMostContainerBytes);
  if (!LooksLikeExecutable(bytes)) {
    throw ToolError(files::Problem(path, "use it as the reader",
                                   "it is not the native reader executable (zintal-reader)"));
  }
  return bytes;
}

int Pack(const PackOptions& options, std::ostream& out, std::ostream& err) {
  files::RequireReplaceable(options.output);
  const SourceIssue source = LoadSource(options.source, options.from);
  source.findings.Print(err);
  if (!source.findings.errors.empty()) {
    err << "zintool: " << options.output.string() << ": not written: " << source.findings.Summary()
        << "\n";
    return 1;
  }
  const fs::path reader = options.reader.empty() ? DefaultReader() : options.reader;
  const std::vector<uint8_t> executable = ReadReader(reader);
  files::WriteAtomically(options.output, BuildContainer(executable, source.data), true);
  out << "wrote " << options.output.string() << ": " << executable.size() << " bytes of reader, "
      << kDataBytes << " bytes of issue\n";
  return 0;
}

int Check(const fs::path& path, bool strict, bool ascii, std::ostream& out, std::ostream&) {
  std::error_code error;
  Findings findings;
  if (fs::is_directory(path, error)) {
    SourceOptions options;
    options.ascii = ascii;
    const SourceIssue source = LoadSource(path, options);
    if (source.findings.errors.empty()) ReportOn(source.data, source.texts, out);
    findings = source.findings;
  } else {
    const IssueData issue = ReadIssue(path);
    ReportOn(issue, {}, out);
    findings = Inspect(issue, path.string());
  }
  findings.Print(out);
  out << findings.Summary() << "\n";
  return !findings.errors.empty() || (strict && !findings.warnings.empty()) ? 1 : 0;
}

int Extract(const fs::path& container, const fs::path& folder, bool force, std::ostream& out,
            std::ostream& err) {
  const IssueData issue = ReadIssue(container);
  PlaneSet intro{}, main{};
  if (!DecodeToPlanes(issue.introStream, intro) || !DecodeToPlanes(issue.mainStream, main)) {
    Inspect(issue, container.string()).Print(err);
    err << "zintool: " << folder.string() << ": not written: a picture's stream in "
        << container.string() << " is malformed\n";
    return 1;
  }
  StagedFolder staged(folder, force);
  std::error_code error;
  fs::create_directory(staged.Path() / "articles", error);
  if (error) throw ToolError(files::Problem(folder, "create articles/", error.message()));
  for (int n = 0; n < kBlockCount; ++n) {
    files::WriteAtomically(staged.Path() / BlockFile(n), Bytes(AuthorText(issue.blocks[n], n)));
  }
  authoring::WritePicturePng(staged.Path() / "intro.png", intro, introPalette);
  authoring::WritePicturePng(staged.Path() / "main.png", main, mainPalette);
  staged.Commit();
  out << "wrote " << folder.string()
      << ": contents.txt, articles/01.txt..31.txt, intro.png, main.png\n";
  return 0;
}

int Preview(const fs::path& container, const std::string& script, const fs::path& folder,
            const std::vector<uint64_t>& frames, bool mouse, std::ostream& out, std::ostream& err) {
  const std::vector<uint8_t> bytes = files::ReadWhole(container, kMostContainerBytes);
  const IssueData issue = SplitIssue(bytes, container);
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
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw ToolError(files::Problem(folder, "create the folder", error.message()));
  // The reader finds its container by name in its current directory: give it one.
  std::string pattern = (fs::temp_directory_path() / "zintool-preview-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    throw ToolError(files::SystemProblem(fs::temp_directory_path(), "create a folder", errno));
  }
  const fs::path run = pattern;
  struct Cleanup {
    fs::path run;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(run, ignored);
    }
  } cleanup{run};
  files::WriteAtomically(run / "zintal01.exe", bytes);

  frontend::HeadlessFrontEnd front;
  platform::MachineConfig config;
  config.currentDirectory = run;
  config.echoConsole = false;
  config.mousePresent = mouse;
  platform::Run reader(front, config);
  int shots = 0;
  std::string problem;
  auto capture = [&](const std::string& label) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d-%s.png", shots++, label.c_str());
    std::string safe = name;
    for (char& c : safe) {
      if (c == ':' || c == ',' || c == '/') c = '_';
    }
    auto& screen = front.Screen();
    const std::string written =
        image::WriteIndexedPng(folder / safe, platform::kScreenWidth, platform::kScreenHeight,
                               screen.Indices(), screen.Colours());
    if (!written.empty() && problem.empty()) problem = written;
    if (written.empty()) out << (folder / safe).string() << "\n";
  };
  front.onMark = [&](const frontend::ScriptEvent& mark) { capture(mark.label); };
  front.onRetrace = [&](uint64_t frame) {
    for (uint64_t wanted : frames) {
      if (wanted == frame) capture("frame" + std::to_string(frame));
    }
  };
  events.insert(events.begin(), frontend::Mark("start"));
  front.SetScript(events);
  const platform::RunOutcome outcome = reader.Execute(app::main);
  if (!problem.empty()) throw ToolError(problem);
  if (outcome.ending != platform::Ending::kStopped && outcome.exitCode != 0) {
    err << "zintool: " << container.string() << ": the reader ended with exit code "
        << outcome.exitCode << ": " << outcome.consoleOut << outcome.consoleErr;
    return 1;
  }
  return 0;
}

int Graft(const fs::path& old, const fs::path& output, const fs::path& reader, bool force,
          std::ostream& out, std::ostream& err) {
  files::RequireReplaceable(output);
  const std::vector<uint8_t> bytes = files::ReadWhole(old, kMostContainerBytes);
  const Findings findings = Inspect(SplitIssue(bytes, old), old.string());
  if (!findings.errors.empty()) {
    findings.Print(err);
    if (!force) {
      err << "zintool: " << output.string() << ": not written: " << old.string()
          << " is not an issue the reader can read (" << Count(findings.errors.size(), "error")
          << "; --force grafts it anyway)\n";
      return 1;
    }
  }
  std::vector<uint8_t> file = ReadReader(reader.empty() ? DefaultReader() : reader);
  const size_t readerBytes = file.size();
  const std::span<const uint8_t> data = DataTail(bytes);  // long enough: it split above
  file.insert(file.end(), data.begin(), data.end());
  files::WriteAtomically(output, file, true);
  out << "wrote " << output.string() << ": " << readerBytes << " bytes of reader, the last "
      << kDataBytes << " bytes of " << old.string() << "\n";
  return 0;
}

}  // namespace tools
