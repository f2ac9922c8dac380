/*
 * Implements zintool graft. It takes the last kDataBytes of any file as issue data and inspects
 * them as the reader would. It then writes the native reader's bytes followed by that data to one
 * output file. Inspection errors refuse the graft with exit 1; --force grafts anyway after listing
 * them. RegisterGraft stores the command in `chosen` for RunZintool to run after parsing.
 */
#include "tools/zintool/graft.h"

#include <memory>
#include <ostream>

#include "authoring/plural.h"
#include "files/file_output.h"
#include "tools/reading/data_findings.h"
#include "tools/reading/issue_file.h"
#include "tools/reading/reader_executable.h"

namespace tools {

namespace fs = std::filesystem;

int Graft(const GraftOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path& old = options.container;
  const fs::path& output = options.output;
  const fs::path& reader = options.reader;
  const bool force = options.force;
  // Onto its own input is allowed: an atomic update of the reader in front of the data.
  const fs::path native = reader.empty() ? DefaultReader() : reader;
  // Only the reader counts as an input here, so the output may be the old container itself,
  // updated in one write.
  files::FileOutput target(output, {native});
  const std::vector<uint8_t> bytes = ReadIssueBytes(old);
  const Findings findings = Inspect(SplitIssue(bytes, old), old.string());
  // Warnings alone never stop a graft; they are counted only when errors are present too.
  if (!findings.errors.empty()) {
    // The verdict first, then its reasons; the warnings of data that are no issue only counted.
    if (!force) {
      err << "zintool: " << files::Shown(output) << ": not written: " << files::Shown(old)
          << " is not an issue the reader can read ("
          << authoring::Count(findings.errors.size(), "error") << "; --force grafts it anyway)\n";
    }
    for (const std::string& line : findings.errors) err << line << "\n";
    if (!findings.warnings.empty()) {
      err << "zintool: and " << authoring::Count(findings.warnings.size(), "warning")
          << " (zintool check " << old.string() << " lists them)\n";
    }
    if (!force) return 1;
  }
  // The reader is read and checked only after the data passed, or after --force let them through.
  std::vector<uint8_t> file = ReadReader(native);
  const size_t readerBytes = file.size();
  // SplitIssue succeeded on these bytes, so the tail is as long as kDataBytes.
  const std::span<const uint8_t> data = DataTail(bytes);  // long enough: it split above
  file.insert(file.end(), data.begin(), data.end());
  target.Write(file, true);
  out << "wrote " << files::Shown(output) << ": " << readerBytes << " bytes of reader, the last "
      << kDataBytes << " bytes of " << files::Shown(old) << "\n";
  return 0;
}

void RegisterGraft(CLI::App& app, const Streams& io, Chosen& chosen) {
  // The shared options keep CLI11's bound fields alive after registration; the callback only
  // stores the command, which runs after parsing.
  auto options = std::make_shared<GraftOptions>();
  auto* command = app.add_subcommand(
      "graft", "Put an issue's data (its last 145,577 bytes) behind the native reader");
  command
      ->add_option("container", options->container, "any issue, e.g. one made for the old reader")
      ->required();
  command->add_option("-o,--output", options->output, "the new zintal01.exe")->required();
  command->add_option("--reader", options->reader,
                      "the native reader to put in front (default: the one beside zintool)");
  command->add_flag("--force", options->force, "graft data the reader can't read as an issue");
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return Graft(*options, io.out, io.err); };
  });
}

}  // namespace tools
