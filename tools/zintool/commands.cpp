#include "tools/zintool/commands.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/main.h"
#include "authoring/issue_pictures.h"
#include "authoring/issue_text.h"
#include "authoring/picture_encoder.h"
#include "files/file_io.h"
#include "frontends/headless/headless.h"
#include "frontends/headless/script.h"
#include "image/png.h"
#include "platform/machine.h"

namespace tools {

using authoring::ArticlePages;
using authoring::ContentsEntries;
using authoring::ContentsPages;
using authoring::DecodeText;
using authoring::EncodedText;
using authoring::EncodeText;
using authoring::PadBlock;
using authoring::PlanesFromPng;
using authoring::Reflow;
using authoring::ToolError;
using authoring::WritePicturePng;

namespace {

std::vector<uint8_t> ReadContainer(const fs::path& path) {
  return files::ReadWhole(path, kMostContainerBytes);
}

std::string ArticleName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "articles/%02d.txt", n);
  return name;
}

std::string BlockFile(int n) {
  return n == 0 ? "contents.txt" : ArticleName(n);
}

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = files::ReadWhole(path, kMostTextBytes);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const fs::path& path, const std::string& text) {
  files::WriteAtomically(path,
                         std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A block's text without the padding pack adds: trailing spaces at line ends.
std::string WithoutPadding(const std::string& text) {
  std::string trimmed;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    trimmed += line + "\n";
  }
  if (!text.empty() && text.back() != '\n' && !trimmed.empty()) trimmed.pop_back();
  return trimmed;
}

// The text an author would edit: without padding when pack gives the same bytes back from it,
// else exactly as stored.
std::string AuthorText(const std::string& block, int n) {
  const std::string text = DecodeText(block, n);
  const std::string trimmed = WithoutPadding(text);
  try {
    const EncodedText encoded = EncodeText(trimmed, "", n);
    if (PadBlock(encoded.bytes, n, kBlockTable[n], "") == block) return trimmed;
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
      out << ", " << ContentsEntries(shown) << " entries on " << ContentsPages(shown)
          << " contents pages\n";
    } else {
      out << ", " << ArticlePages(shown) << " screen pages\n";
    }
  }
}

}  // namespace

fs::path DefaultReader() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::path(".") : self.parent_path()) / "zintal-reader";
}

SourceIssue LoadSource(const fs::path& folder, const fs::path& intro, const fs::path& main,
                       bool wrap) {
  if (!fs::is_directory(folder)) throw ToolError(folder.string() + ": not a folder");
  SourceIssue source;
  for (int n = 0; n < kBlockCount; ++n) {
    const fs::path path = folder / BlockFile(n);
    std::string utf8 = ReadText(path);
    if (wrap && n > 0) utf8 = Reflow(utf8, authoring::kWrapColumns);
    const EncodedText text = EncodeText(utf8, path.string(), n);
    source.warnings.insert(source.warnings.end(), text.warnings.begin(), text.warnings.end());
    if (n == 0) {
      const int entries = ContentsEntries(text.bytes);
      if (entries != 31) {
        throw ToolError(path.string() + ": block 0 holds " + std::to_string(entries) +
                        " entries (lines that begin with a space), " +
                        std::to_string(std::abs(entries - 31)) +
                        (entries > 31 ? " more" : " fewer") + " than the 31 the reader needs");
      }
    }
    source.texts.push_back(text.bytes);
    source.data.blocks[n] = PadBlock(text.bytes, n, kBlockTable[n], path.string());
  }
  const fs::path introPath = intro.empty() ? folder / "intro.png" : intro;
  const fs::path mainPath = main.empty() ? folder / "main.png" : main;
  source.data.introStream = EncodePicture(PlanesFromPng(introPath, introPalette, false));
  source.data.mainStream = EncodePicture(PlanesFromPng(mainPath, mainPalette, true));
  const auto tooLong = [](const fs::path& path, size_t bytes, int32_t region) {
    if (bytes > static_cast<size_t>(region)) {
      throw ToolError(path.string() + ": the picture's stream is " + std::to_string(bytes) +
                      " bytes, " + std::to_string(bytes - region) + " more than its region of " +
                      std::to_string(region) + "; use larger areas of one colour");
    }
  };
  tooLong(introPath, source.data.introStream.size(), kIntroRegionBytes);
  tooLong(mainPath, source.data.mainStream.size(), kMainRegionBytes);
  return source;
}

int Pack(const PackOptions& options, std::ostream& out, std::ostream& err) {
  const SourceIssue source = LoadSource(options.source, options.intro, options.main, options.wrap);
  for (const std::string& warning : source.warnings) err << "warning: " << warning << "\n";
  const fs::path reader = options.reader.empty() ? DefaultReader() : options.reader;
  const std::vector<uint8_t> executable = ReadContainer(reader);
  files::WriteAtomically(options.output, BuildContainer(executable, source.data), true);
  out << "wrote " << options.output.string() << ": " << executable.size() << " bytes of reader, "
      << kDataBytes << " bytes of issue\n";
  return 0;
}

int Check(const fs::path& path, std::ostream& out, std::ostream&) {
  if (fs::is_directory(path)) {
    const SourceIssue source = LoadSource(path);
    ReportOn(source.data, source.texts, out);
    for (const std::string& warning : source.warnings) out << "warning: " << warning << "\n";
    out << source.warnings.size() << " warnings\n";
    return 0;
  }
  IssueData issue;
  try {
    issue = SplitContainer(ReadContainer(path));
  } catch (const std::invalid_argument& e) {
    throw ToolError(path.string() + ": " + e.what());
  }
  std::vector<std::string> texts;
  size_t warnings = 0;
  for (int n = 0; n < kBlockCount; ++n) {
    const EncodedText encoded =
        EncodeText(WithoutPadding(DecodeText(issue.blocks[n], n)), path.string(), n);
    texts.push_back(encoded.bytes);
    for (const std::string& warning : encoded.warnings) {
      out << "warning: " << warning << "\n";
      ++warnings;
    }
  }
  ReportOn(issue, texts, out);
  out << warnings << " warnings\n";
  return 0;
}

int Extract(const fs::path& container, const fs::path& folder, std::ostream& out, std::ostream&) {
  IssueData issue;
  try {
    issue = SplitContainer(ReadContainer(container));
  } catch (const std::invalid_argument& e) {
    throw ToolError(container.string() + ": " + e.what());
  }
  fs::create_directories(folder / "articles");
  for (int n = 0; n < kBlockCount; ++n)
    WriteText(folder / BlockFile(n), AuthorText(issue.blocks[n], n));
  PlaneSet planes{};
  if (!DecodeToPlanes(issue.introStream, planes)) {
    throw ToolError(container.string() + ": the intro picture's stream is malformed");
  }
  WritePicturePng(folder / "intro.png", planes, introPalette);
  planes = {};
  if (!DecodeToPlanes(issue.mainStream, planes)) {
    throw ToolError(container.string() + ": the main-screen picture's stream is malformed");
  }
  WritePicturePng(folder / "main.png", planes, mainPalette);
  out << "wrote " << folder.string()
      << ": contents.txt, articles/01.txt..31.txt, intro.png, main.png\n";
  return 0;
}

int Preview(const fs::path& container, const std::string& script, const fs::path& folder,
            const std::vector<uint64_t>& frames, bool mouse, std::ostream& out, std::ostream& err) {
  const std::vector<uint8_t> bytes = ReadContainer(container);
  std::vector<frontend::ScriptEvent> events;
  try {
    events = frontend::ParseScript(script);
  } catch (const std::invalid_argument& e) {
    throw ToolError(std::string("script: ") + e.what());
  }
  fs::create_directories(folder);
  // The reader finds its container by name in its current directory: give it one.
  const fs::path run =
      fs::temp_directory_path() / ("zintool-preview-" + std::to_string(::getpid()));
  fs::create_directories(run);
  files::WriteAtomically(run / "zintal01.exe", bytes, false);

  frontend::HeadlessFrontEnd front;
  platform::MachineConfig config;
  config.currentDirectory = run;
  config.echoConsole = false;
  config.mousePresent = mouse;
  platform::Machine machine(front, config);
  front.Attach(machine);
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
        image::WriteIndexedPng(folder / safe, 640, 480, screen.Indices(), screen.Colours());
    if (!written.empty()) problem = written;
    out << (folder / safe).string() << "\n";
  };
  front.onMark = [&](const frontend::ScriptEvent& mark) { capture(mark.label); };
  front.onRetrace = [&](uint64_t frame) {
    for (uint64_t wanted : frames) {
      if (wanted == frame) capture("frame" + std::to_string(frame));
    }
  };
  events.insert(events.begin(), frontend::Mark("start"));
  front.SetScript(events);
  const frontend::RunOutcome outcome = frontend::RunHeadless(machine, [] { app::main(); });
  std::error_code ignored;
  fs::remove_all(run, ignored);
  if (!problem.empty()) throw ToolError(problem);
  if (outcome.result == frontend::RunResult::kExited && outcome.exitCode != 0) {
    err << "the reader ended with exit code " << outcome.exitCode << ": "
        << machine.ConsoleOut() << machine.ConsoleErr();
    return 1;
  }
  return 0;
}

int Graft(const fs::path& old, const fs::path& output, const fs::path& reader, std::ostream& out,
          std::ostream&) {
  const std::vector<uint8_t> bytes = ReadContainer(old);
  std::span<const uint8_t> data;
  try {
    data = DataTail(bytes);
  } catch (const std::invalid_argument& e) {
    throw ToolError(old.string() + ": " + e.what());
  }
  std::vector<uint8_t> file = ReadContainer(reader.empty() ? DefaultReader() : reader);
  const size_t readerBytes = file.size();
  file.insert(file.end(), data.begin(), data.end());
  files::WriteAtomically(output, file, true);
  out << "wrote " << output.string() << ": " << readerBytes << " bytes of reader, the last "
      << kDataBytes << " bytes of " << old.string() << "\n";
  return 0;
}

}  // namespace tools
