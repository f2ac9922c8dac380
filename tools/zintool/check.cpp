/*
 * Implements zintool check: a source folder is built with LoadSource and a container is read with
 * ReadIssue, then a report lists the pictures and every block against its slot, followed by the
 * findings and their summary. The exit code is 1 when there are errors, or warnings under
 * --strict. RegisterCheck runs nothing while parsing; its callback stores in chosen a closure that
 * runs Check later.
 */
#include "tools/zintool/check.h"

#include <memory>
#include <ostream>

#include "authoring/page_counts.h"
#include "authoring/picture_encoder.h"
#include "authoring/plural.h"
#include "tools/reading/data_findings.h"
#include "tools/reading/issue_file.h"
#include "tools/reading/source_folder.h"

namespace tools {

namespace fs = std::filesystem;
using authoring::Count;

namespace {

void ReportOn(const IssueData& issue, const std::vector<size_t>& textSizes,
              const std::vector<std::string>& texts, std::ostream& out) {
  out << "pictures:\n";
  // planes and used serve both pictures; DecodeToPlanes sets used to the bytes the picture took.
  PlaneSet planes{};
  uint32_t used = 0;
  // A source folder's picture that could not be read has no stream: its problem says why.
  const auto picture = [&](const std::vector<uint8_t>& stream, int32_t region) {
    const bool ok = DecodeToPlanes(stream, planes, &used);
    // "not read" is given only for an empty stream from a source folder (textSizes is filled only
    // then); a container's empty stream is reported as malformed.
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
    // Block 3 holding 100 bytes in a 120-byte slot prints " 3", its file name and "100 of 120
    // bytes, 20 left"; single digits get a leading space so the columns line up.
    out << "  " << (n < 10 ? " " : "") << n << " " << BlockFile(n) << "  " << textBytes << " of "
        << kBlockTable[n] << " bytes, "
        << (textBytes <= kBlockTable[n] ? std::to_string(kBlockTable[n] - textBytes) + " left"
                                        : std::to_string(textBytes - kBlockTable[n]) + " too many");
    // A text whose shown length differs from its counted bytes is not cut into pages.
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

}  // namespace

int Check(const CheckOptions& options, std::ostream& out, std::ostream&) {
  std::error_code error;
  Findings findings;
  // A path that is missing or cannot be checked is not a directory here, so it is read as a
  // container.
  if (fs::is_directory(options.path, error)) {
    SourceOptions from;
    from.ascii = options.ascii;
    const SourceIssue source = LoadSource(options.path, from);
    ReportOn(source.data, source.textSizes, source.texts, out);
    findings = source.findings;
  } else {
    const IssueData issue = ReadIssue(options.path);
    ReportOn(issue, {}, {}, out);
    findings = Inspect(issue, files::Shown(options.path));
  }
  findings.Print(out);
  out << findings.Summary() << "\n";
  // Warnings not kept in the list still count through unlistedWarnings.
  const bool warned = !findings.warnings.empty() || findings.unlistedWarnings > 0;
  return findings.HasErrors() || (options.strict && warned) ? 1 : 0;
}

void RegisterCheck(CLI::App& app, const Streams& io, Chosen& chosen) {
  // Shared so the parsed values outlive this function: CLI11 writes into them and both closures
  // hold the pointer.
  auto options = std::make_shared<CheckOptions>();
  auto* command =
      app.add_subcommand("check", "Report on a container or a source folder; exit 1 on errors");
  command->add_option("path", options->path, "a container or a source folder")->required();
  command->add_flag("--strict", options->strict, "warnings fail too");
  command->add_flag("--ascii", options->ascii, "as pack --ascii reads the texts");
  // Runs when the subcommand is parsed; chosen is captured by reference, so it must outlive
  // parsing.
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return Check(*options, io.out, io.err); };
  });
}

}  // namespace tools
