// fill_template: a template filled as the shelf fills its own (tools/shelf/fill.h), for the
// build's scripts: scripts/web.sh fills the reader page's worker with it, as zintool site does
// for the shelf's copy of the page.
//
//   fill_template --script|--html TEMPLATE OUTPUT NAME=TEXT... NAME:raw=CODE...
#include <CLI/CLI.hpp>

#include <iostream>

#include "files/file_io.h"
#include "files/file_output.h"
#include "tools/shelf/fill.h"

int main(int argc, char** argv) {
  CLI::App app{"Fill a template's @NAME@ placeholders, escaping values but NAME:raw ones",
               "fill_template"};
  std::string input, output;
  std::vector<std::string> pairs;
  bool script = false, html = false;
  auto* language = app.add_option_group("language");
  language->add_flag("--script", script, "values go inside JavaScript strings");
  language->add_flag("--html", html, "values go into HTML text or quoted attributes");
  language->require_option(1);
  app.add_option("template", input, "the template")->required();
  app.add_option("output", output, "the file to write")->required();
  app.add_option("values", pairs, "NAME=TEXT (escaped) or NAME:raw=CODE (as it is)");
  CLI11_PARSE(app, argc, argv);
  try {
    shelf::Values values;
    for (const std::string& pair : pairs) {
      const size_t equals = pair.find('=');
      if (equals == std::string::npos) throw std::invalid_argument(pair + ": not NAME=VALUE");
      std::string name = pair.substr(0, equals);
      const std::string value = pair.substr(equals + 1);
      if (name.ends_with(":raw")) {
        name.resize(name.size() - 4);
        values[name] = shelf::Raw{value};
      } else {
        values[name] = value;
      }
    }
    const std::vector<uint8_t> bytes = files::ReadWhole(input, 16 * files::kMiB);
    const std::string text =
        shelf::Fill(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    values, script ? shelf::Language::kScript : shelf::Language::kHtml);
    files::WriteAtomically(output, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  } catch (const std::exception& e) {
    std::cerr << "fill_template: " << files::Shown(std::string(e.what())) << "\n";
    return 1;
  }
  return 0;
}
