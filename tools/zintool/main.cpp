// zintool: make, inspect, preview and port issues of the reader.
#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>

#include "authoring/issue_text.h"
#include "tools/zintool/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Make, inspect, preview and port issues of the reader (zintal01.exe)."};
  app.require_subcommand(1);

  tools::PackOptions pack;
  auto* packCommand = app.add_subcommand("pack", "Write a container from a source folder");
  packCommand
      ->add_option("folder", pack.source, "contents.txt, articles/NN.txt, intro.png, main.png")
      ->required();
  packCommand->add_option("-o,--output", pack.output, "the container to write")->required();
  packCommand->add_option("--reader", pack.reader, "the native reader to put in front");
  packCommand->add_option("--intro", pack.intro,
                          "the intro picture, if not the folder's intro.png");
  packCommand->add_option("--main", pack.main,
                          "the main-screen picture, if not the folder's main.png");
  packCommand->add_flag(
      "--wrap", pack.wrap,
      "reflow the articles' plain paragraphs to 38 columns, a blank cell beside each column");

  std::filesystem::path checkPath;
  auto* checkCommand = app.add_subcommand("check", "Report on a container or a source folder");
  checkCommand->add_option("path", checkPath, "a container or a source folder")->required();

  std::filesystem::path extractFrom, extractTo;
  auto* extractCommand = app.add_subcommand("extract", "Write a container's pictures and texts");
  extractCommand->add_option("container", extractFrom)->required();
  extractCommand->add_option("-o,--output", extractTo, "the folder to write")->required();

  std::filesystem::path previewFrom, previewTo;
  std::string script;
  std::vector<uint64_t> frames;
  bool noMouse = false;
  auto* previewCommand = app.add_subcommand(
      "preview", "Run the reader without a window and write a PNG after each step");
  previewCommand->add_option("container", previewFrom)->required();
  previewCommand->add_option(
      "-s,--script", script,
      "steps: key names (Up Down Left Right Enter Esc ...), Click, RightClick, Point:X,Y, "
      "Hold:KEY, Release:KEY, Wait:N");
  previewCommand->add_option("-f,--frames", frames, "also capture these frames")->delimiter(',');
  previewCommand->add_flag("--no-mouse", noMouse, "run without a mouse");
  previewCommand->add_option("-o,--output", previewTo, "the folder for the PNG files")->required();

  std::filesystem::path graftFrom, graftTo, graftReader;
  auto* graftCommand = app.add_subcommand(
      "graft", "Put an issue's data (its last 145,577 bytes) behind the native reader");
  graftCommand->add_option("container", graftFrom, "any issue, e.g. one made for the old reader")
      ->required();
  graftCommand->add_option("-o,--output", graftTo, "the new zintal01.exe")->required();
  graftCommand->add_option("--reader", graftReader, "the native reader to put in front");

  CLI11_PARSE(app, argc, argv);
  try {
    if (*packCommand) return tools::Pack(pack, std::cout, std::cerr);
    if (*checkCommand) return tools::Check(checkPath, std::cout, std::cerr);
    if (*extractCommand) return tools::Extract(extractFrom, extractTo, std::cout, std::cerr);
    if (*previewCommand) {
      return tools::Preview(previewFrom, script, previewTo, frames, !noMouse, std::cout, std::cerr);
    }
    if (*graftCommand) return tools::Graft(graftFrom, graftTo, graftReader, std::cout, std::cerr);
  } catch (const authoring::ToolError& e) {
    std::cerr << "zintool: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "zintool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
