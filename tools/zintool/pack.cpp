/*
 * Packs a source folder into one container, with the reader executable in front of the issue data
 * built from the folder's files, and registers the pack subcommand. Pack loads and checks the
 * source before it reads the reader, and it writes the container only when the source has no
 * errors. RegisterPack keeps the options in a shared object that the parser fills and the recorded
 * callback later reads.
 */
#include "tools/zintool/pack.h"

#include <memory>
#include <ostream>

#include "authoring/text_lines.h"
#include "files/file_output.h"
#include "tools/reading/reader_executable.h"

namespace tools {

int Pack(const PackOptions& options, std::ostream& out, std::ostream& err) {
  // An empty --reader means the reader DefaultReader gives.
  const std::filesystem::path reader = options.reader.empty() ? DefaultReader() : options.reader;
  // Set up before anything is read, with every input path the container is built from.
  files::FileOutput output(options.output,
                           {options.source, options.from.intro, options.from.main, reader});
  const SourceIssue source = LoadSource(options.source, options.from);
  source.findings.Print(err);
  // Findings are printed whether or not they are errors, but only errors stop the write, and then
  // nothing is written.
  if (source.findings.HasErrors()) {
    err << "zintool: " << files::Shown(options.output)
        << ": not written: " << source.findings.Summary() << "\n";
    return 1;
  }
  const std::vector<uint8_t> executable = ReadReader(reader);
  output.Write(BuildContainer(executable, source.data), true);
  // The issue part is reported as kDataBytes, whatever the source held.
  out << "wrote " << files::Shown(options.output) << ": " << executable.size()
      << " bytes of reader, " << kDataBytes << " bytes of issue\n";
  return 0;
}

void RegisterPack(CLI::App& app, const Streams& io, Chosen& chosen) {
  auto options = std::make_shared<PackOptions>();
  auto* command = app.add_subcommand("pack", "Write a container from a source folder");
  command
      ->add_option("folder", options->source, "contents.txt, articles/NN.txt, intro.png, main.png")
      ->required();
  command->add_option("-o,--output", options->output, "the container to write")->required();
  command->add_option("--reader", options->reader,
                      "the native reader to put in front (default: the one beside zintool)");
  command->add_option("--intro", options->from.intro,
                      "the intro picture, if not the folder's intro.png");
  command->add_option("--main", options->from.main,
                      "the main-screen picture, if not the folder's main.png");
  command->add_flag("--wrap", options->from.wrap,
                    "reflow the articles' plain paragraphs to " +
                        std::to_string(authoring::kLineColumns) + " columns");
  command->add_flag("--ascii", options->from.ascii,
                    "write curly quotes, dashes and ellipses as \" ' -- - ...");
  // The callback only records what to run; the run happens later through chosen, after parsing has
  // filled options.
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return Pack(*options, io.out, io.err); };
  });
}

}  // namespace tools
