// The zintool command line: subcommands and their options, and the one place errors are
// printed and turned into the exit code.
#include <CLI/CLI.hpp>

#include <iostream>
#include <ostream>

#include "authoring/text_lines.h"
#include "tools/zintool/commands.h"

#include "files/output_guard.h"
#include "tools/zintool/new_issue.h"
#include "tools/zintool/site.h"

namespace tools {

namespace {

// A command line the tool can't take: one line, and where to look. Exit status 2, as usual.
int UsageError(CLI::App& app, const CLI::ParseError& e, std::ostream& err) {
  std::string command = "zintool";
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  // Without a command, name the commands rather than CLI11's "a subcommand is required".
  const std::vector<std::string> unknown = app.remaining();
  std::string what = e.what();
  if (command == "zintool") {
    std::string commands;
    for (const CLI::App* sub : app.get_subcommands({})) {
      commands += (commands.empty() ? "" : ", ") + sub->get_name();
    }
    what = (unknown.empty() ? std::string("no command") : unknown.front() + ": no such command") +
           "; the commands are " + commands;
  }
  err << "zintool: " << what << "; try '" << command << " --help'\n";
  return kUsageExit;
}

}  // namespace

int RunZintool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Make, inspect, preview and port issues of the reader (zintal01.exe).", "zintool"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("zintool ") + ZINTAL_VERSION);

  PackOptions pack;
  auto* packCommand = app.add_subcommand("pack", "Write a container from a source folder");
  packCommand
      ->add_option("folder", pack.source, "contents.txt, articles/NN.txt, intro.png, main.png")
      ->required();
  packCommand->add_option("-o,--output", pack.output, "the container to write")->required();
  packCommand->add_option("--reader", pack.reader,
                          "the native reader to put in front (default: the one beside zintool)");
  packCommand->add_option("--intro", pack.from.intro,
                          "the intro picture, if not the folder's intro.png");
  packCommand->add_option("--main", pack.from.main,
                          "the main-screen picture, if not the folder's main.png");
  packCommand->add_flag("--wrap", pack.from.wrap,
                        "reflow the articles' plain paragraphs to " +
                            std::to_string(authoring::kLineColumns) + " columns");
  packCommand->add_flag("--ascii", pack.from.ascii,
                        "write curly quotes, dashes and ellipses as \" ' -- - ...");

  fs::path checkPath;
  bool strict = false, checkAscii = false;
  auto* checkCommand =
      app.add_subcommand("check", "Report on a container or a source folder; exit 1 on errors");
  checkCommand->add_option("path", checkPath, "a container or a source folder")->required();
  checkCommand->add_flag("--strict", strict, "warnings fail too");
  checkCommand->add_flag("--ascii", checkAscii, "as pack --ascii reads the texts");

  fs::path extractFrom, extractTo;
  bool extractForce = false;
  auto* extractCommand = app.add_subcommand("extract", "Write a container's pictures and texts");
  extractCommand->add_option("container", extractFrom)->required();
  extractCommand->add_option("-o,--output", extractTo, "the folder to write")->required();
  extractCommand->add_flag("--force", extractForce, "replace a folder that is not empty");

  fs::path newFolder;
  bool newForce = false;
  std::string newTitle = kDefaultTitle, newDate;
  auto* newCommand =
      app.add_subcommand("new", "Write a source folder for a new issue that packs as it stands");
  newCommand->add_option("folder", newFolder, "the folder to write")->required();
  newCommand->add_flag("--force", newForce, "replace a folder that is not empty");
  newCommand
      ->add_option("--title", newTitle,
                   "the masthead on both pictures, in the reader's own letters")
      ->capture_default_str();
  newCommand->add_option("--date", newDate, "a date under the masthead, e.g. \"MAY 1994\"");

  PictureOptions picture;
  auto* pictureCommand =
      app.add_subcommand("picture", "Convert any PNG to a picture in the issue's 16 colours");
  pictureCommand->add_option("input", picture.input, "any PNG file")->required();
  pictureCommand->add_option("-o,--output", picture.output, "the picture to write")->required();
  pictureCommand
      ->add_option("--palette", picture.palette,
                   "intro (intro.png) or main (main.png: rows 100..439 become the text area)")
      ->required()
      ->check(CLI::IsMember({"intro", "main"}));
  pictureCommand
      ->add_option("--dither", picture.dither,
                   "none (flat areas, the smallest streams), ordered or diffusion")
      ->check(CLI::IsMember({"none", "ordered", "diffusion"}))
      ->capture_default_str();
  pictureCommand->add_flag("--fit", picture.fit,
                           "scale any size to fit 640x480 and centre it on black");

  fs::path previewFrom, previewTo;
  std::string script;
  std::vector<uint64_t> frames;
  bool noMouse = false;
  uint64_t frameLimit = 5'000'000;
  auto* previewCommand = app.add_subcommand(
      "preview", "Run the reader without a window and write a PNG after each step");
  previewCommand->add_option("container", previewFrom)->required();
  previewCommand->add_option(
      "-s,--script", script,
      "steps: key names (Up Down Left Right Enter Esc ...), Click, RightClick, Point:X,Y, "
      "Hold:KEY, Release:KEY, Wait:N");
  previewCommand->add_option("-f,--frames", frames, "also capture these frames")->delimiter(',');
  previewCommand->add_flag("--no-mouse", noMouse, "run without a mouse");
  previewCommand->add_option("--frame-limit", frameLimit,
                             "stop the reader after this many frames, and fail (default 5000000)");
  previewCommand
      ->add_option("-o,--output", previewTo,
                   "the folder for the PNG files: a new one, or one preview wrote (replaced whole)")
      ->required();

  fs::path graftFrom, graftTo, graftReader;
  bool graftForce = false;
  auto* graftCommand = app.add_subcommand(
      "graft", "Put an issue's data (its last 145,577 bytes) behind the native reader");
  graftCommand->add_option("container", graftFrom, "any issue, e.g. one made for the old reader")
      ->required();
  graftCommand->add_option("-o,--output", graftTo, "the new zintal01.exe")->required();
  graftCommand->add_option("--reader", graftReader,
                           "the native reader to put in front (default: the one beside zintool)");
  graftCommand->add_flag("--force", graftForce, "graft data the reader can't read as an issue");

  const Streams io{out, err};
  Chosen chosen;
  RegisterSite(app, io, chosen);

  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e, err);
  }
  files::SetNoteSink([&err](const std::string& text) { err << text << "\n"; });
  struct NotesBack {
    ~NotesBack() {
      files::SetNoteSink([](const std::string& text) { std::cerr << text << "\n"; });
    }
  } notesBack;
  try {
    if (*packCommand) return Pack(pack, out, err);
    if (*checkCommand) return Check(checkPath, strict, checkAscii, out, err);
    if (*extractCommand) return Extract(extractFrom, extractTo, extractForce, out, err);
    if (*newCommand) return NewIssue(newFolder, newForce, newTitle, newDate, out, err);
    if (*pictureCommand) return Picture(picture, out, err);
    if (*previewCommand) {
      return Preview(previewFrom, script, previewTo, frames, !noMouse, out, err, frameLimit);
    }
    if (chosen) return chosen();
    if (*graftCommand) return Graft(graftFrom, graftTo, graftReader, graftForce, out, err);
  } catch (const std::bad_alloc&) {
    err << "zintool: out of memory\n";
    return 1;
  } catch (const std::exception& e) {
    err << "zintool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tools
