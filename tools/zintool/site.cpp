#include "tools/zintool/site.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <set>

#include "authoring/issue_pictures.h"
#include "authoring/plural.h"
#include "files/file_io.h"
#include "files/output_guard.h"
#include "files/staged_folder.h"
#include "image/png.h"
#include "platform/machine.h"
#include "tools/reading/findings.h"
#include "tools/reading/inspect.h"
#include "tools/reading/issue_file.h"
#include "tools/reading/source_folder.h"
#include "tools/zintool/issue_lines.h"
#include "tools/zintool/shelf_assets.h"
#include "tools/zintool/site_pages.h"
#include "tools/zintool/site_search.h"

namespace tools {

namespace fs = std::filesystem;

using authoring::Count;
using platform::kScreenHeight;
using platform::kScreenWidth;

namespace {

constexpr int kCoverScale = 4;  // the cover: the intro at a quarter of its width and height
constexpr size_t kOpeningLines = 3;

uint64_t Hash(std::span<const uint8_t> bytes, uint64_t hash = 0xcbf29ce484222325) {
  for (const uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3;  // FNV-1a
  return hash;
}

std::string Hex(uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits; i-- > 0; value >>= 4) text[static_cast<size_t>(i)] = kHex[value & 15];
  return text;
}

// A name safe in any URL and on any file system: lower-case letters, digits, - and _.
std::string SafeName(const fs::path& input) {
  std::string stem = input.filename().empty() ? input.parent_path().filename().string()
                                              : input.filename().string();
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

// An input's data bytes, or the problems that make it no issue.
struct Loaded {
  std::vector<uint8_t> data;
  Findings findings;
};

// `inspect`: check the data as check does; else only read them (checked before).
Loaded Load(const fs::path& input, bool inspect) {
  Loaded loaded;
  try {
    std::error_code error;
    if (fs::is_directory(input, error)) {
      SourceIssue source = LoadSource(input);
      loaded.findings = std::move(source.findings);
      if (loaded.findings.errors.empty()) loaded.data = BuildData(source.data);
      return loaded;
    }
    const std::vector<uint8_t> bytes = files::ReadWhole(input, kMostContainerBytes);
    if (bytes.size() < static_cast<size_t>(kDataBytes)) {
      loaded.findings.errors.push_back(files::Problem(input, "read the issue",
                                                      "it is " + Count(bytes.size(), "byte") +
                                                          ", shorter than an issue's " +
                                                          std::to_string(kDataBytes)));
      return loaded;
    }
    const std::span<const uint8_t> tail = DataTail(bytes);
    if (inspect) loaded.findings = Inspect(SplitContainer(bytes), input.string());
    loaded.data.assign(tail.begin(), tail.end());
  } catch (const std::runtime_error& e) {  // files::FileError, files::FileError
    loaded.findings.errors.push_back(e.what());
  }
  return loaded;
}

std::vector<uint32_t> Colours(const PaletteTable& palette) {
  std::vector<uint32_t> colours(16);
  for (int i = 0; i < 16; ++i) colours[i] = authoring::FullLevelPixel(palette, i);
  return colours;
}

// Each block of 4x4 pixels as their mean colour.
std::vector<uint8_t> CoverPng(const std::vector<uint8_t>& indices,
                              const std::vector<uint32_t>& colours, const fs::path& path) {
  constexpr int kWidth = kScreenWidth / kCoverScale, kHeight = kScreenHeight / kCoverScale;
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int dy = 0; dy < kCoverScale; ++dy) {
        for (int dx = 0; dx < kCoverScale; ++dx) {
          const uint32_t c =
              colours[indices[(y * kCoverScale + dy) * kScreenWidth + x * kCoverScale + dx]];
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      }
      constexpr uint32_t n = kCoverScale * kCoverScale;
      pixels[y * kWidth + x] =
          0xFF000000 | (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
    }
  }
  return image::EncodeRgbPng(kWidth, kHeight, pixels, path);
}

std::vector<uint8_t> PicturePng(const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& colours, const fs::path& path) {
  return image::EncodeIndexedPng(kScreenWidth, kScreenHeight, indices, colours, path);
}

// One issue of the shelf, as the first pass found it.
struct Planned {
  fs::path input;
  uint64_t hash = 0;
  std::string name;  // issues/NAME/
};

// Says how far a long build has come, on one line rewritten in place, once it has run a second.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~Progress() { Clear(); }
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
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_{};
};

// The reader page's files, but issue data (*.dat), by their paths inside the folder.
std::vector<std::pair<fs::path, std::vector<uint8_t>>> ReaderPageFiles(const fs::path& folder) {
  std::vector<std::pair<fs::path, std::vector<uint8_t>>> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error) || it->path().extension() == ".dat") continue;
    files.emplace_back(fs::relative(it->path(), folder),
                       files::ReadWhole(it->path(), kMostContainerBytes));
  }
  if (error)
    throw files::FileError(files::Problem(folder, "read the reader page", error.message()));
  std::sort(files.begin(), files.end());
  return files;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

fs::path FindReaderPage(std::vector<fs::path>& tried) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path folder = error ? fs::current_path(error) : self.parent_path();
  tried = {folder.parent_path() / "share/zintal/web", folder.parent_path() / "web/site",
           folder.parent_path().parent_path() / "build-web/site"};
  for (const fs::path& candidate : tried) {
    if (fs::is_regular_file(candidate / "index.html", error) &&
        fs::is_regular_file(candidate / "zintal.wasm", error)) {
      return candidate;
    }
  }
  return {};
}

int Site(const SiteOptions& options, std::ostream& out, std::ostream& err) {
  // What needs no input read first: where the site goes, and the reader page.
  files::StagedFolder staged(options.output, files::FolderKind::kSite, options.force,
                             options.inputs);
  std::vector<fs::path> tried;
  const fs::path page = options.page.empty() ? FindReaderPage(tried) : options.page;
  if (page.empty()) {
    std::string places;
    for (const fs::path& place : tried) places += (places.empty() ? "" : ", ") + place.string();
    throw files::FileError("can't find the reader page (index.html, zintal.wasm): looked in " +
                           places +
                           "; build it with scripts/web.sh or name its folder with --page");
  }
  if (!fs::is_regular_file(page / "index.html")) {
    throw files::FileError(
        files::Problem(page, "use it as the reader page", "it holds no index.html"));
  }
  const auto pageFiles = ReaderPageFiles(page);

  Progress progress(err, options.progress);
  // The first pass: every input checked as check does, its data's hash, no bytes kept.
  std::vector<Planned> planned;
  std::map<uint64_t, size_t> byHash;
  std::vector<fs::path> refused;
  size_t done = 0;
  for (const fs::path& input : options.inputs) {
    progress.Show("checking", ++done, options.inputs.size());
    const Loaded loaded = Load(input, true);
    if (!loaded.findings.errors.empty()) {
      progress.Clear();
      for (const std::string& line : loaded.findings.errors) err << line << "\n";
      if (options.keepGoing) {
        err << "zintool: skipped " << input.string() << ": not an issue the reader can read ("
            << Count(loaded.findings.errors.size(), "error") << ")\n";
      }
      refused.push_back(input);
      continue;
    }
    const uint64_t hash = Hash(loaded.data);
    if (const auto same = byHash.find(hash); same != byHash.end()) {
      err << "zintool: " << input.string() << ": the same issue as "
          << planned[same->second].input.string() << ", listed once\n";
      continue;
    }
    byHash.emplace(hash, planned.size());
    planned.push_back({input, hash, SafeName(input)});
  }
  if (!refused.empty() && !options.keepGoing) {
    err << "zintool: " << options.output.string()
        << ": not written: " << Count(refused.size(), "input is", "inputs are")
        << " not an issue the reader can read (--keep-going skips them)\n";
    return 1;
  }
  if (planned.empty()) {
    err << "zintool: " << options.output.string() << ": not written: no issue to put on it\n";
    return 1;
  }
  // Names from the files' names; two issues with one name both take their data's hash too.
  std::map<std::string, int> uses;
  for (const Planned& issue : planned) ++uses[issue.name];
  for (Planned& issue : planned) {
    if (uses[issue.name] > 1) issue.name += "-" + Hex(issue.hash, 8);
  }

  const fs::path& named = options.output;  // what a PNG's failure names
  uint64_t siteHash = 0xcbf29ce484222325;
  std::string precache;
  std::vector<SiteIcon> icons;  // the shelf's, from the reader page's
  for (const auto& [path, bytes] : pageFiles) {
    staged.WriteUnsynced("reader" / path, bytes);
    siteHash = Hash(bytes, siteHash);
    precache += ",\n  " + EscapeJson("reader/" + path.generic_string());
    if (path.filename().string().starts_with("icon") && path.extension() == ".png") {
      icons.push_back({"reader/" + path.generic_string(), bytes});
    }
  }

  // The second pass: each issue's files, its entry and its words.
  const PageText text{options.title, options.lang};
  const std::vector<uint32_t> introColours = Colours(introPalette),
                              mainColours = Colours(mainPalette);
  std::vector<ShelfEntry> entries;
  SearchIndex search;
  done = 0;
  for (const Planned& issue : planned) {
    progress.Show("writing", ++done, planned.size());
    Loaded loaded = Load(issue.input, false);
    if (!loaded.findings.errors.empty() || Hash(loaded.data) != issue.hash) {
      throw files::FileError(
          files::Problem(issue.input, "read the issue", "it changed while read"));
    }
    const fs::path at = fs::path("issues") / issue.name;
    ShelfEntry entry;
    entry.label = issue.input.filename().empty() ? issue.input.parent_path().filename().string()
                                                 : issue.input.filename().string();
    entry.folder = "issues/" + issue.name + "/";
    entry.data = issue.name + ".dat";
    staged.WriteUnsynced(at / entry.data, loaded.data);
    const IssueData data = SplitContainer(loaded.data);
    PlaneSet planes{};
    DecodeToPlanes(data.introStream, planes);  // checked in the first pass
    const std::vector<uint8_t> intro = authoring::PictureIndices(planes);
    staged.WriteUnsynced(at / "cover.png", CoverPng(intro, introColours, named / at / "cover.png"));
    staged.WriteUnsynced(at / "intro.png",
                         PicturePng(intro, introColours, named / at / "intro.png"));
    DecodeToPlanes(data.mainStream, planes);
    staged.WriteUnsynced(at / "main.png", PicturePng(authoring::PictureIndices(planes), mainColours,
                                                     named / at / "main.png"));

    std::array<std::vector<ShownLine>, kBlockCount> blocks;
    const uint32_t first = static_cast<uint32_t>(entries.size()) * kBlockCount;
    search.AddUtf8(first, entry.label);
    for (int n = 0; n < kBlockCount; ++n) {
      blocks[n] = ShownLines(data.blocks[n], n);
      search.AddCodePage437(first + n, data.blocks[n]);
    }
    for (const ShownLine& line : blocks[0]) {
      if (entry.opening.size() == kOpeningLines) break;
      if (!line.text.empty()) entry.opening.push_back(line.text);
    }
    entry.titles = ArticleTitles(blocks[0]);
    staged.WriteUnsynced(at / "text.html", TextEdition(text, entry, blocks));
    siteHash = Hash(loaded.data, siteHash);
    entries.push_back(std::move(entry));
  }
  progress.Clear();

  for (int number = 1; number <= ShelfPageCount(entries.size()); ++number) {
    const std::string shelf = ShelfPage(text, entries, number);
    staged.WriteUnsynced(ShelfPageName(number), shelf);
    staged.WriteUnsynced(fs::path("search") / ("issues-" + std::to_string(number) + ".json"),
                         ShelfPageIssues(entries, number));
    siteHash = Hash({reinterpret_cast<const uint8_t*>(shelf.data()), shelf.size()}, siteHash);
  }
  staged.WriteUnsynced("shelf.css", std::string(kShelfCss));
  staged.WriteUnsynced("manifest.webmanifest", ShelfManifest(text, icons));
  staged.WriteUnsynced("shelf.js", std::string(kShelfJs));
  staged.WriteUnsynced("text.css", std::string(kTextCss));
  const uint64_t searchBytes = search.Write(staged, "search");
  std::string worker = Replace(std::string(kServiceWorker), "@VERSION@", Hex(siteHash, 16));
  worker = Replace(worker, "@READER@", precache);
  staged.WriteUnsynced("sw.js", worker);

  staged.Commit();
  out << "wrote " << files::Shown(options.output) << ": " << Count(entries.size(), "issue")
      << ", the reader page (" << pageFiles.size() << " files), a search index of " << searchBytes
      << " bytes\n";
  return 0;
}

void RegisterSite(CLI::App& app, const Streams& io, Chosen& chosen) {
  auto options = std::make_shared<SiteOptions>();
  auto* command = app.add_subcommand(
      "site", "Write a static web site: a shelf of issues, the reader page and text editions");
  command->add_option("folder", options->output, "the folder to write")->required();
  command->add_option("issues", options->inputs, "containers, data files or source folders")
      ->required();
  command->add_option("--title", options->title, "the shelf's heading")->capture_default_str();
  command->add_option("--lang", options->lang, "the texts' language (an HTML lang code)")
      ->capture_default_str();
  command->add_option("--page", options->page,
                      "the reader page's folder (default: found beside zintool)");
  command->add_flag("--force", options->force,
                    "replace a site zintool wrote that nobody changed since");
  command->add_flag("--keep-going", options->keepGoing, "skip inputs that are no issue");
  command->callback([options, io, &chosen] {
    options->progress = &io.err == &std::cerr && ::isatty(STDERR_FILENO);
    chosen = [options, io] { return Site(*options, io.out, io.err); };
  });
}

}  // namespace tools
