#pragma once
// The shelf: many issues as one static folder. Each issue under issues/NAME-HASH/ (its data, its
// cover, its two pictures, named by the data's bytes so a host may keep them for good) with a
// text edition; the shelf's pages with a search over a compact index; the reader page in reader/
// that opens any of them; a worker that keeps what was read for reading offline.
//
// The site is written whole or not at all (files::StagedFolder). An update starts from the site
// it replaces: an issue already on it is not checked or drawn again, one that is the same issue
// again under the same name is not read twice or rendered either (its words come from the old
// search index, renumbered, its text edition is kept: tools/shelf/previous_shelf.h), and every
// file that comes out with the same bytes is kept rather than written, so an update costs what
// changed, and its result is the site a full build of the same inputs writes, byte for byte.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace shelf {

enum class Order { kGiven, kName, kTitle };

struct Options {
  std::filesystem::path output;
  std::vector<std::filesystem::path> inputs;  // containers, data files or source folders
  std::string title = "Issues";               // the shelf's heading
  std::string lang = "en";                    // the texts' language, for the pages' lang
  std::filesystem::path page;                 // the reader page's folder; empty: found
  Order order = Order::kGiven;
  unsigned jobs = 1;       // threads
  bool force = false;      // replace a site zintool wrote
  bool update = false;     // the same, keeping what did not change
  bool keepGoing = false;  // skip inputs that are no issue
  bool strict = false;     // an input with warnings is no issue either
  bool progress = false;   // a progress line (on a terminal)
};

// What the shelf learns of an input from whoever reads inputs: its issue's data (empty when it
// has none) and what was found, each one line ("WHERE: error: WHAT", "WHERE: warning: WHAT",
// "WHERE: note: WHAT"), printed in that order: notes, errors, warnings.
struct Read {
  std::vector<uint8_t> data;
  std::vector<std::string> notes, errors, warnings;
  bool checked = false;  // the problems are all there are (a source folder, read as pack reads it)
};
struct Reading {
  // The input's data; a source folder's data built and checked as pack does. Called from
  // several threads at once.
  std::function<Read(const std::filesystem::path& input)> read;
  // The problems of data read from a file, as check finds them (for issues not on the shelf).
  std::function<Read(std::span<const uint8_t> data, const std::filesystem::path& input)> check;
};

// Writes the shelf; returns the exit code. Problems go to `err`, each line once, names escaped.
int Build(const Options& options, const Reading& reading, std::ostream& out, std::ostream& err);

}  // namespace shelf
