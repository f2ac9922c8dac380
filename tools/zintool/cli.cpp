/*
 * Builds the zintool command line with CLI11: each Register function adds its subcommand's options
 * and a callback that stores the command to run in `chosen`. Then the arguments are parsed, and
 * the chosen command runs only after parsing ends. A parse problem becomes one hint line and exit
 * status 2, while help and version go through CLI11's own exit. An exception from the command
 * becomes one line on err and exit status 1. While the command runs, file notes go to err, and
 * they go back to std::cerr afterwards.
 */
#include "tools/zintool/cli.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <ostream>

#include "files/output_guard.h"
#include "tools/zintool/check.h"
#include "tools/zintool/extract.h"
#include "tools/zintool/graft.h"
#include "tools/zintool/new_issue.h"
#include "tools/zintool/pack.h"
#include "tools/zintool/picture_command.h"
#include "tools/zintool/preview.h"
#include "tools/zintool/site.h"

namespace tools {

namespace {

// A command line the tool can't take: one line, and where to look. Exit status 2, as usual.
int UsageError(CLI::App& app, const CLI::ParseError& e, std::ostream& err) {
  // Only the subcommands actually parsed are joined here, so a bad option of check points at
  // "zintool check --help".
  std::string command = "zintool";
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  // Without a command, name the commands rather than CLI11's "a subcommand is required".
  const std::vector<std::string> unknown = app.remaining();
  // When no subcommand was reached, remaining() holds what CLI11 couldn't place: "zintool frob"
  // prints "frob: no such command; the commands are pack, check, ...".
  std::string what = e.what();
  if (command == "zintool") {
    std::string commands;
    // An empty filter makes get_subcommands list every registered subcommand, not only the parsed
    // ones, in the order they were added.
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

// args[0] is the program name, as in argv, because parse skips the first argument.
int RunZintool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Make, inspect, preview and port issues of the reader (zintal01.exe).", "zintool"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("zintool ") + ZINTAL_VERSION);
  const Streams io{out, err};
  Chosen chosen;
  RegisterPack(app, io, chosen);
  RegisterCheck(app, io, chosen);
  RegisterExtract(app, io, chosen);
  RegisterNew(app, io, chosen);
  RegisterPicture(app, io, chosen);
  RegisterPreview(app, io, chosen);
  RegisterGraft(app, io, chosen);
  RegisterSite(app, io, chosen);

  // The pointers refer into args, which outlives the parse.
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
  // Notes (a lock taken over) go where the run's problems go.
  files::SetNoteSink([&err](const std::string& text) { err << text << "\n"; });
  // Puts the std::cerr sink back on every way out of the command, a return or an exception.
  struct NotesBack {
    ~NotesBack() {
      files::SetNoteSink([](const std::string& text) { std::cerr << text << "\n"; });
    }
  } notesBack;
  try {
    return chosen ? chosen() : 0;
  } catch (const std::bad_alloc&) {
    err << "zintool: out of memory\n";
    return 1;
  } catch (const std::exception& e) {
    err << "zintool: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tools
