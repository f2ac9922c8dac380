/*
 * Reads each site input the way pack and check read theirs and hands the results to shelf::Build,
 * which writes the site. ReadInput turns a path into a shelf::Read: a missing path becomes an
 * error, a folder is loaded and built as pack builds it, and any other file is read as issue
 * bytes. CheckData inspects data already read. Both are passed to the shelf together, and Take
 * moves the findings over in pack's order. RegisterSite sets up the command line's defaults and
 * its choices.
 */
#include "tools/zintool/site.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "authoring/container_image.h"
#include "files/file_io.h"
#include "tools/reading/findings.h"
#include "tools/reading/data_findings.h"
#include "tools/reading/issue_file.h"
#include "tools/reading/source_folder.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// The findings in the order pack prints them: notes, errors, warnings, and the count of those
// not listed (after the warnings; an input with any has listed ones too).
void Take(Findings& findings, shelf::Read& read) {
  // The findings are moved out, leaving them empty, and the unlisted-count lines go after the
  // warnings.
  read.notes = std::move(findings.notes);
  read.errors = std::move(findings.errors);
  read.warnings = std::move(findings.warnings);
  for (std::string& line : findings.unlisted) read.warnings.push_back(std::move(line));
}

// An input as pack reads a source folder, and as check and graft read a file: its last 145,577
// bytes, whatever its size.
shelf::Read ReadInput(const fs::path& input) {
  shelf::Read read;
  std::error_code error;
  const fs::file_status status = fs::status(input, error);
  // A failed status call yields a status that does not exist, so any path that can't be looked at
  // is reported as missing.
  if (!fs::exists(status)) {
    read.errors.push_back(files::Problem(input, "read", std::strerror(ENOENT)));
  } else if (fs::is_directory(status)) {
    SourceIssue source = LoadSource(input);
    // Data is built only when loading found no errors, but the findings are taken either way;
    // checked is set only for a folder.
    if (!source.findings.HasErrors()) read.data = BuildData(source.data);
    Take(source.findings, read);
    read.checked = true;
  } else {
    // A file's bytes are read here and nothing is inspected.
    read.data = ReadIssueBytes(input);
  }
  return read;
}

shelf::Read CheckData(std::span<const uint8_t> data, const fs::path& input) {
  shelf::Read read;
  // Inspects the data as a split container, with the input's path naming it in the findings.
  Findings findings = Inspect(SplitContainer(data), input.string());
  Take(findings, read);
  return read;
}

}  // namespace

int Site(const SiteOptions& options, std::ostream& out, std::ostream& err) {
  // The shelf calls ReadInput and CheckData for the inputs it is given.
  return shelf::Build(options, {ReadInput, CheckData}, out, err);
}

void RegisterSite(CLI::App& app, const Streams& io, Chosen& chosen) {
  auto options = std::make_shared<SiteOptions>();
  // hardware_concurrency may give 0, so at least one job; the check below allows 1 to 1024.
  options->jobs = std::max(1u, std::thread::hardware_concurrency());
  auto* sub = app.add_subcommand(
      "site", "Write a static web site: a shelf of issues, the reader page and text editions");
  sub->add_option("folder", options->output, "the folder to write")->required();
  sub->add_option("issues", options->inputs, "containers, data files or source folders")
      ->required();
  sub->add_option("--title", options->title, "the shelf's name, its heading")
      ->capture_default_str();
  sub->add_option("--lang", options->lang, "the texts' language (an HTML lang code)")
      ->capture_default_str();
  sub->add_option("--page", options->page,
                  "the reader page's folder (default: found beside zintool)");
  sub->add_option("--sort", options->order,
                  "the issues' order: given (as listed), name (by file name) or title (by "
                  "masthead)")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, shelf::Order>{{"given", shelf::Order::kGiven},
                                              {"name", shelf::Order::kName},
                                              {"title", shelf::Order::kTitle}}));
  sub->add_option("-j,--jobs", options->jobs, "threads (default: the machine's cores)")
      ->check(CLI::Range(1u, 1024u));
  sub->add_flag("--force", options->force,
                "replace a site zintool wrote that nobody changed since");
  sub->add_flag("--update", options->update,
                "replace a site zintool wrote, drawing only the issues it does not have");
  sub->add_flag("--keep-going", options->keepGoing, "skip inputs that are no issue");
  sub->add_flag("--strict", options->strict, "an input with warnings is no issue either");
  sub->callback([options, io, &chosen] {
    chosen = [options, io] {
      SiteOptions run = *options;
      // Progress is shown only when the error stream is the process's std::cerr and that is a
      // terminal; it is set on a copy, so options stay as parsed.
      run.progress = &io.err == &std::cerr && ::isatty(STDERR_FILENO);
      return Site(run, io.out, io.err);
    };
  });
}

}  // namespace tools
