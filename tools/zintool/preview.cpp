/*
 * Runs the reader on a container with no window, following a script of input steps, and writes a
 * numbered PNG of the screen at each scripted mark and each requested frame. The container is read
 * and inspected first, and one with errors is never run. Then the script is parsed and the output
 * folder staged. A private temporary folder is made for the reader to find its container in, and
 * the machine runs with the headless front end's callbacks capturing screens. Captures go into the
 * staged folder, which is committed only after the run and only if no capture failed; the result
 * then reports a frame-limit stop or a nonzero exit.
 */
#include "tools/zintool/preview.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "app/main.h"
#include "authoring/plural.h"
#include "files/descriptor.h"
#include "files/file_output.h"
#include "files/staged_folder.h"
#include "files/temporaries.h"
#include "frontends/headless/headless.h"
#include "frontends/headless/script.h"
#include "image/png.h"
#include "platform/run.h"
#include "tools/reading/data_findings.h"
#include "tools/reading/issue_file.h"

namespace tools {

namespace fs = std::filesystem;

int Preview(const PreviewOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path& container = options.container;
  const fs::path& folder = options.folder;
  const std::vector<uint64_t>& frames = options.frames;
  const uint64_t frameLimit = options.frameLimit;
  const std::vector<uint8_t> bytes = ReadIssueBytes(container);
  const IssueData issue = SplitIssue(bytes, container);
  // Only errors stop the preview, and findings without errors are not printed at all.
  if (const Findings findings = Inspect(issue, container.string()); !findings.errors.empty()) {
    findings.Print(err);
    err << "zintool: " << container.string() << ": not previewed: the reader can't read it ("
        << authoring::Count(findings.errors.size(), "error") << ")\n";
    return 1;
  }
  std::vector<frontend::ScriptEvent> events;
  try {
    events = frontend::ParseScript(options.script);
  } catch (const std::invalid_argument& e) {
    // The parser's invalid_argument becomes a FileError starting with "script: ", the error type
    // the command's caller is given.
    throw files::FileError(std::string("script: ") + e.what());
  }
  // Its own folder: a new one, or one an earlier preview wrote and nobody changed, replaced
  // whole so that two runs never mix.
  files::StagedFolder shots(folder, files::FolderKind::kPreview, true, {container});
  // The reader finds its container by name in its current directory: give it one, a private
  // folder named as the tool's temporaries are, so that one a killed run left behind is
  // removed by the next run, and nothing else ever is.
  const fs::path temporary = fs::temp_directory_path();
  // A temporary directory that can't be opened only skips the sweep of leftovers.
  if (const files::Descriptor folder(::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      folder.Get() >= 0) {
    files::RemoveLeftTemporaries(folder.Get());
  }
  const fs::path run = temporary / files::TemporaryName();
  files::Temporary registered(run, true);
  if (::mkdir(run.c_str(), 0700) != 0) {
    throw files::FileError(temporary, "create a folder", std::strerror(errno));
  }
  // Removes the run folder and all in it on every way out from here, exceptions included, ignoring
  // failures; it is built after the mkdir, so it never removes a folder this run did not make.
  struct Cleanup {
    fs::path run;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(run, ignored);
    }
  } cleanup{run};
  // The container is written under the name the reader looks for in its current directory.
  files::WriteAtomically(run / "zintal01.exe", bytes);

  frontend::HeadlessFrontEnd front;
  front.frameLimit = frameLimit;
  platform::MachineConfig config;
  config.currentDirectory = run;
  config.echoConsole = false;
  config.mousePresent = options.mouse;
  platform::Run reader(front, config);
  // Numbers the shots in the order taken, marks and frames alike.
  int taken = 0;
  std::string problem;
  auto capture = [&](const std::string& label) {
    char name[64];
    // For example the third capture, at frame 120, is 02-frame120.png; a name longer than 63 bytes
    // is cut short by snprintf.
    std::snprintf(name, sizeof name, "%02d-%s.png", taken++, label.c_str());
    std::string safe = name;
    // ':', ',' and '/' become '_', so a label can never add a path part.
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
      // Only the first failure is kept, and a failed capture stops nothing: the run goes on and
      // the error is thrown once it ends.
      if (problem.empty()) problem = e.what();
      return;
    }
    out << files::Shown(folder / safe) << "\n";
  };
  front.onMark = [&](const frontend::ScriptEvent& mark) { capture(mark.label); };
  front.onRetrace = [&](uint64_t frame) {
    for (uint64_t wanted : frames) {
      // A frame listed twice is captured twice.
      if (wanted == frame) capture("frame" + std::to_string(frame));
    }
  };
  // A mark ahead of the script's own steps, so shot 00 is labelled start.
  events.insert(events.begin(), frontend::Mark("start"));
  front.SetScript(events);
  const platform::RunOutcome outcome = reader.Execute(app::main);
  // Thrown before Commit, so a failed capture leaves the staged folder uncommitted.
  if (!problem.empty()) throw files::FileError(problem);
  // Committed before the outcome is judged, so the shots of a run stopped at the frame limit or
  // ended with an error code are kept.
  shots.Commit();
  if (outcome.ending == platform::Ending::kStopped &&
      outcome.stop == platform::StopReason::kFrameLimit) {
    err << "zintool: " << container.string() << ": the reader was stopped at the frame limit ("
        << frameLimit << " frames; --frame-limit sets it)\n";
    return 1;
  }
  // A stop for any reason but the frame limit counts as success; a run that ended with a nonzero
  // code fails and its console output is printed.
  if (outcome.ending != platform::Ending::kStopped && outcome.exitCode != 0) {
    err << "zintool: " << container.string() << ": the reader ended with exit code "
        << outcome.exitCode << ": " << outcome.consoleOut << outcome.consoleErr;
    return 1;
  }
  return 0;
}

void RegisterPreview(CLI::App& app, const Streams& io, Chosen& chosen) {
  auto options = std::make_shared<PreviewOptions>();
  // --no-mouse is parsed into its own bool and inverted in the callback, since options->mouse
  // starts true.
  auto noMouse = std::make_shared<bool>(false);
  auto* command = app.add_subcommand(
      "preview", "Run the reader without a window and write a PNG after each step");
  command->add_option("container", options->container)->required();
  command->add_option(
      "-s,--script", options->script,
      "steps: key names (Up Down Left Right Enter Esc ...), Click, RightClick, Point:X,Y, "
      "Hold:KEY, Release:KEY, Wait:N");
  command->add_option("-f,--frames", options->frames, "also capture these frames")->delimiter(',');
  command->add_flag("--no-mouse", *noMouse, "run without a mouse");
  command->add_option("--frame-limit", options->frameLimit,
                      "stop the reader after this many frames, and fail (default 5000000)");
  command
      ->add_option("-o,--output", options->folder,
                   "the folder for the PNG files: a new one, or one preview wrote (replaced whole)")
      ->required();
  command->callback([options, noMouse, io, &chosen] {
    options->mouse = !*noMouse;
    chosen = [options, io] { return Preview(*options, io.out, io.err); };
  });
}

}  // namespace tools
