/*
 * Builds a shelf site from issue files in two passes over the inputs. The first reads and checks
 * every input, reports its problems, lists an issue again found by its data's hash only once, and
 * makes each issue's entry. The inputs are then ordered and each gets a folder from its file name
 * and hash. On an update, issues that are the same again on the old shelf take their words and
 * text edition from it, but only after the first such issue, made again, matches. The second pass
 * makes the other issues' files and words; shelf pages, search parts, reader page, manifest and
 * worker follow, and the staged folder is committed.
 */
#include "tools/shelf/shelf.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "authoring/plural.h"
#include "container/layout.h"
#include "files/content_hash.h"
#include "files/file_io.h"
#include "files/staged_folder.h"
#include "tools/shelf/fill.h"
#include "tools/shelf/in_order.h"
#include "tools/shelf/issue_files.h"
#include "tools/shelf/pages.h"
#include "tools/shelf/previous_shelf.h"
#include "tools/shelf/reader_page.h"
#include "tools/shelf/search_index.h"
#include "tools/shelf/site_writer.h"
#include "tools/shelf/templates.h"

namespace shelf {

namespace fs = std::filesystem;
using authoring::Count;

namespace {

// Characters of the data's hash in an issue's folder name; they keep apart issues whose file names
// fold alike.
constexpr size_t kFolderHashDigits = 12;
constexpr const char* kPictures[] = {"cover.png", "intro.png", "main.png"};

// A name safe in any URL and on any file system: lower-case letters, digits, - and _.
std::string SafeName(const std::string& file) {
  // Example: "Zine #3 (final).bin" keeps the stem "Zine #3 (final)", and each run of other
  // characters becomes one '-', so the result is "zine-3-final". A leading dot is not taken as an
  // extension. The cap of 48 is applied before trailing dashes are trimmed, and an empty result
  // becomes "issue".
  std::string stem = file;
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  std::string name;
  for (const char c : stem) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const bool keep = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                      lower == '_' || lower == '-';
    if (keep) {
      name += lower;
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
    if (name.size() == 48) break;
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name.empty() ? "issue" : name;
}

std::string FileName(const fs::path& input) {
  // A path that ends in a separator has an empty filename, so the folder's own name is used:
  // "inputs/may/" gives "may".
  return input.filename().empty() ? input.parent_path().filename().string()
                                  : input.filename().string();
}

// Says how far a long build has come, on one line rewritten in place, once it has run a second.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~Progress() { Clear(); }
  // Nothing is shown in the first second, and then at most once every 100 ms. "\r" goes back to
  // the start of the line and "\x1b[K" clears the rest of it, so each update overwrites the last.
  void Show(const std::string& doing, size_t done, size_t total) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) {
      return;
    }
    last_ = now;
    err_ << "\rzintool site: " << doing << " " << done << " of " << total << "\x1b[K" << std::flush;
    shown_ = true;
  }
  void Clear() {
    if (shown_) err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_, shown_ = false;
  // `last_` starts at the clock's epoch, so the first call after the first second shows.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_{};
};

// An input as the first pass found it.
struct Glance {
  Read problems;     // its errors and warnings
  std::string hash;  // its data's content hash
  ShelfEntry entry;
};

// One issue of the shelf, as the second pass makes it.
struct Made {
  std::vector<uint8_t> data;
  IssueText text;
  // Left empty, as are `data` and `text`, for an issue taken from the old shelf, whose files are
  // then kept rather than made.
  std::optional<IssuePictures> pictures;  // none when the site being replaced has them
};

// True only when there is an old mark and it lists every path as a file, not a folder.
bool ListsAll(const std::optional<files::FolderMark>& previous,
              const std::vector<std::string>& relatives) {
  if (!previous) return false;
  return std::all_of(relatives.begin(), relatives.end(), [&](const std::string& relative) {
    const auto listed = previous->files.find(relative);
    return listed != previous->files.end() && !listed->second.folder;
  });
}

std::vector<std::string> PicturePaths(const ShelfEntry& entry) {
  std::vector<std::string> paths;
  for (const char* picture : kPictures) paths.push_back(entry.folder + picture);
  return paths;
}

}  // namespace

int Build(const Options& options, const Reading& reading, std::ostream& out, std::ostream& err) {
  // What needs no input read first: where the site goes, and the reader page.
  files::StagedFolder staged(options.output, files::FolderKind::kSite,
                             options.force || options.update, options.inputs);
  std::vector<fs::path> tried;
  // A folder named with --page is used as given; otherwise the known places are searched.
  const fs::path page = options.page.empty() ? FindReaderPage(tried) : options.page;
  if (page.empty()) {
    std::string places;
    for (const fs::path& place : tried)
      places += (places.empty() ? "" : ", ") + files::Shown(place);
    throw files::FileError("can't find the reader page (index.html, zintal.wasm): looked in " +
                           places +
                           "; build it with scripts/web.sh or name its folder with --page");
  }
  // Catches a --page folder without the page; a found folder has already been checked for it.
  if (!fs::is_regular_file(page / "index.html")) {
    throw files::FileError(page, "use it as the reader page", "it holds no index.html");
  }
  // An update keeps what the site it replaces has: its issues known by their data's hash.
  const std::optional<files::FolderMark> previous =
      options.update ? staged.Previous() : std::optional<files::FolderMark>();
  // The data hashes of every issue on the old shelf. An input whose data is already there skips
  // the separate check below.
  std::set<std::string> onShelf;
  if (previous) {
    for (const auto& [path, file] : previous->files) {
      if (path.starts_with("issues/") && path.ends_with(".dat")) onShelf.insert(file.hash);
    }
  }
  // At least one job, even when 0 is asked for.
  const unsigned jobs = std::max(1u, options.jobs);
  Progress progress(err, options.progress);

  // The first pass: every input read and checked as pack and check do, its data's hash, its
  // entry; no data kept.
  std::vector<fs::path> refused;
  std::vector<std::pair<fs::path, ShelfEntry>> planned;
  std::map<std::string, size_t> byHash;
  std::vector<std::string> hashes;
  // The first function works on one input alone and returns its Glance. The second takes each
  // Glance with its index and is the only one that touches refused, planned, byHash, hashes, the
  // progress line and err.
  InOrder<Glance>(
      options.inputs.size(), jobs,
      [&](size_t i) {
        const fs::path& input = options.inputs[i];
        Glance glance;
        try {
          Read read = reading.read(input);
          glance.problems.notes = std::move(read.notes);
          glance.problems.errors = std::move(read.errors);
          glance.problems.warnings = std::move(read.warnings);
          // With read errors there is no hash and no entry; the second function refuses the input
          // because its errors are not empty.
          if (!glance.problems.errors.empty()) return glance;
          if (read.data.size() != static_cast<size_t>(kDataBytes)) {
            glance.problems.errors.push_back(
                files::Problem(input, "read the issue",
                               "it is " + Count(read.data.size(), "byte") +
                                   ", shorter than an issue's " + std::to_string(kDataBytes)));
            return glance;
          }
          glance.hash = files::ContentHash(read.data);
          // The check runs only when reading did not check already, the data is not on the old
          // shelf, and a check function is given.
          if (!read.checked && !onShelf.contains(glance.hash) && reading.check) {
            Read checked = reading.check(read.data, input);
            for (std::string& line : checked.notes) glance.problems.notes.push_back(line);
            for (std::string& line : checked.errors) glance.problems.errors.push_back(line);
            for (std::string& line : checked.warnings) glance.problems.warnings.push_back(line);
          }
          // Warnings don't stop the entry from being made; under --strict the second function
          // refuses such an input all the same.
          if (glance.problems.errors.empty()) glance.entry = Entry(read.data, FileName(input));
        } catch (const std::runtime_error& e) {  // files::FileError
          glance.problems.errors.push_back(e.what());
        } catch (const std::invalid_argument& e) {
          // Each caught error becomes a problem of this input, so one bad file doesn't end the
          // pass; invalid_argument messages gain the input's path.
          glance.problems.errors.push_back(files::Problem(input, "read the issue", e.what()));
        }
        return glance;
      },
      [&](size_t i, Glance& glance) {
        const fs::path& input = options.inputs[i];
        progress.Show("checking", i + 1, options.inputs.size());
        const Read& problems = glance.problems;
        // The progress line is cleared before problems are printed, so they don't share its line.
        if (!problems.notes.empty() || !problems.errors.empty() || !problems.warnings.empty()) {
          progress.Clear();
        }
        for (const std::string& line : problems.notes) err << files::Shown(line) << "\n";
        for (const std::string& line : problems.errors) err << files::Shown(line) << "\n";
        for (const std::string& line : problems.warnings) err << files::Shown(line) << "\n";
        // Refused inputs are collected rather than stopping the pass, so every input's problems
        // are reported first. Without --keep-going, the build then stops at the check below.
        if (!problems.errors.empty() || (options.strict && !problems.warnings.empty())) {
          if (options.keepGoing) {
            err << "zintool: skipped " << files::Shown(input)
                << ": not an issue the reader can read ("
                << (problems.errors.empty()
                        ? Count(problems.warnings.size(), "warning") + " with --strict"
                        : Count(problems.errors.size(), "error"))
                << ")\n";
          }
          refused.push_back(input);
          return;
        }
        // A later input with the same data is noted and left out, not refused; the one listed
        // first stays.
        if (const auto same = byHash.find(glance.hash); same != byHash.end()) {
          err << "zintool: " << files::Shown(input) << ": the same issue as "
              << files::Shown(planned[same->second].first) << ", listed once\n";
          return;
        }
        // `byHash` maps a hash to its index in `planned`, and `hashes` runs in step with
        // `planned`.
        byHash.emplace(glance.hash, planned.size());
        hashes.push_back(glance.hash);
        planned.emplace_back(input, std::move(glance.entry));
      });
  progress.Clear();
  // Returns before anything is written to the site, so nothing is committed.
  if (!refused.empty() && !options.keepGoing) {
    err << "zintool: " << files::Shown(options.output)
        << ": not written: " << Count(refused.size(), "input is", "inputs are")
        << " not an issue the reader can read (--keep-going skips them)\n";
    return 1;
  }
  if (planned.empty()) {
    err << "zintool: " << files::Shown(options.output) << ": not written: no issue to put on it\n";
    return 1;
  }

  // The order, and each issue's names: the folder from the file's name and the data's hash, so
  // no two issues share one whatever the other inputs are called.
  struct Issue {
    fs::path input;
    std::string hash;
  };
  std::vector<size_t> order(planned.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](size_t i) -> const std::string& {
    return options.order == Order::kTitle ? planned[i].second.name : planned[i].second.file;
  };
  // A stable sort, so equal names or file names keep the order they were given in; Order::kGiven
  // keeps the input order as it is.
  if (options.order != Order::kGiven) {
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return key(a) < key(b); });
  }
  std::vector<Issue> issues;
  std::vector<ShelfEntry> entries;
  for (const size_t i : order) {
    ShelfEntry& entry = planned[i].second;
    const std::string name = SafeName(entry.file);
    // Example: "zine-3-final.bin" gives the folder "issues/zine-3-final-" plus the first 12
    // characters of its hash plus "/", and the data file "zine-3-final.dat".
    entry.folder = "issues/" + name + "-" + hashes[i].substr(0, kFolderHashDigits) + "/";
    entry.data = name + ".dat";
    issues.push_back({planned[i].first, hashes[i]});
    entries.push_back(std::move(entry));
  }
  // The entries have been moved out, so `planned` is emptied.
  planned.clear();

  SiteWriter site(staged);
  SearchIndex search;
  const PageText text{options.title, options.lang};
  // Reads an issue again in the second pass. Errors, or data that no longer hashes as it did in
  // the first pass, throw, so Commit below is never reached.
  const auto readIssue = [&](size_t i) {
    Read read = reading.read(issues[i].input);
    if (!read.errors.empty() || files::ContentHash(read.data) != issues[i].hash) {
      throw files::FileError(issues[i].input, "read the issue", "it changed while read");
    }
    return std::move(read.data);
  };

  // What the site being replaced holds of the same issues again: their words, renumbered, and
  // their text editions, neither made again. The first of them is made again all the same and
  // must come out as it is there, or none is taken (another zintool wrote that site).
  std::vector<bool> taken(issues.size(), false);
  if (previous) {
    const PreviousShelf old(staged, text);
    // Indexed by old place; each entry holds the issue's new index, or kGone when no current issue
    // is that old issue again.
    std::vector<uint32_t> place(old.Size(), SearchIndex::kGone);
    std::optional<std::pair<size_t, uint32_t>> first;
    for (size_t i = 0; i < issues.size(); ++i) {
      if (const auto at = old.Place(issues[i].hash, entries[i])) {
        place[*at] = static_cast<uint32_t>(i);
        taken[i] = true;
        // The lowest new index that matched, used below as the sample that must come out the same.
        if (!first) first.emplace(i, *at);
      }
    }
    if (first) {
      bool same = old.TakeWords(search, place);
      if (same) {
        // Holds depends on sorted lists, so Finish runs before it.
        search.Finish();
        const auto [i, at] = *first;
        const IssueText made = RenderText(readIssue(i), entries[i], text);
        same = files::ContentHash(made.textEdition) == old.TextHash(at) &&
               search.Holds(static_cast<uint32_t>(i), made.words);
      }
      // A mismatch throws away every word taken and every mark in `taken`, so all issues are made
      // in the second pass.
      if (!same) {
        search = SearchIndex();
        taken.assign(issues.size(), false);
      }
    }
  }

  // The second pass: each other issue's files and words.
  size_t drawn = 0;
  InOrder<Made>(
      issues.size(), jobs,
      [&](size_t i) {
        Made made;
        // Taken issues do their work in the second function, where their files are kept.
        if (taken[i]) return made;
        made.data = readIssue(i);
        made.text = RenderText(made.data, entries[i], text);
        // Pictures are drawn here only when the old mark doesn't list all three; otherwise the
        // second function tries to keep the old ones first.
        if (!ListsAll(previous, PicturePaths(entries[i]))) {
          made.pictures =
              RenderPictures(made.data, files::Shown(options.output / entries[i].folder));
        }
        return made;
      },
      [&](size_t i, Made& made) {
        progress.Show("writing", i + 1, issues.size());
        const ShelfEntry& entry = entries[i];
        // Keeps the pictures, data and text edition of a taken issue. When all are kept, nothing
        // more is done, since its words are already in the index.
        if (taken[i]) {
          std::vector<std::string> all = PicturePaths(entry);
          all.push_back(entry.folder + entry.data);
          all.push_back(entry.folder + "text.html");
          if (site.KeepAll(all)) return;
          // A file of it went missing since: made again (its words are taken already).
          made.data = readIssue(i);
          made.text = RenderText(made.data, entry, text);
        }
        // Old pictures that were expected but couldn't be kept are drawn here instead. `drawn`
        // counts the issues whose pictures were drawn.
        if (!made.pictures && !site.KeepAll(PicturePaths(entry))) {
          made.pictures = RenderPictures(made.data, files::Shown(options.output / entry.folder));
        }
        if (made.pictures) {
          ++drawn;
          site.Put(entry.folder + kPictures[0], made.pictures->cover);
          site.Put(entry.folder + kPictures[1], made.pictures->intro);
          site.Put(entry.folder + kPictures[2], made.pictures->main);
        }
        // The data and the text edition are put for every issue that reaches this point, including
        // a taken one whose kept files fell short.
        site.Put(entry.folder + entry.data, made.data);
        site.Put(entry.folder + "text.html", made.text.textEdition);
        // A taken issue's words came from the old index, so adding them again would duplicate its
        // documents.
        if (!taken[i]) search.Add(static_cast<uint32_t>(i), made.text.words);
      });
  progress.Clear();
  // Taken words and newly added ones interleave issue numbers, so the lists are sorted before the
  // parts are written.
  search.Finish();

  // One shelf page and one issue list per page of kIssuesPerPage issues.
  for (int number = 1; number <= ShelfPageCount(entries.size()); ++number) {
    site.Put(ShelfPageName(number), ShelfPage(text, entries, number));
    site.Put("search/issues-" + std::to_string(number) + ".json", ShelfPageIssues(entries, number));
  }
  uint64_t searchBytes = 0;
  search.ForEachPart([&](const std::string& name, const std::string& part) {
    site.Put("search/" + name, part);
    searchBytes += part.size();
  });
  // The reader opens the first issue in shelf order when its address names none.
  const ReaderCopy reader = CopyReaderPage(site, page, entries[0].folder + entries[0].data);
  site.Put("shelf.css", std::string(templates::kShelfCss));
  site.Put("shelf.js", std::string(templates::kShelfJs));
  site.Put("text.css", std::string(templates::kTextCss));
  // Uses the icons found while the reader page was copied.
  site.Put("manifest.webmanifest", ShelfManifest(text, reader.icons));

  // The worker keeps the shelf's first page, what every page needs and the reader page; its
  // cache is named by every file's hash, so any change to the site is a new build.
  std::string kept;
  for (const std::string file :
       {"./", "index.html", "manifest.webmanifest", "shelf.css", "shelf.js", "text.css"}) {
    kept += (kept.empty() ? "" : ", ") + EscapeJson(file);
  }
  // The reader's files come after the shelf's own, one per line.
  for (const std::string& file : reader.files) kept += ",\n  " + EscapeJson(file);
  std::string all;
  // Every file put or kept so far is included, so VERSION changes when any file of the site
  // changes; sw.js, put last, is not part of it.
  for (const auto& [path, hash] : site.Hashes()) all += hash + " " + path + "\n";
  site.Put("sw.js", Fill(templates::kShelfWorker,
                         {{"VERSION", files::ContentHash(all).substr(0, 16)}, {"FILES", Raw{kept}}},
                         Language::kScript));

  // The only commit; every earlier return or throw happens before it.
  staged.Commit();
  out << "wrote " << files::Shown(options.output) << ": " << Count(entries.size(), "issue")
      << ", the reader page (" << Count(reader.files.size() + 1, "file") << "), a search index of "
      << searchBytes << " bytes";
  // The counts of drawn, written and kept files are shown only for an update that replaced an
  // existing site. The reader's count includes the "+ 1" for its sw.js.
  if (options.update && previous) {
    out << "; " << drawn << " drawn, " << Count(site.Written(), "file") << " written, "
        << site.Kept() << " kept";
  }
  out << "\n";
  return 0;
}

}  // namespace shelf
