/*
 * Finds the built reader page and copies it into the shelf's reader/ folder. FindReaderPage looks
 * in fixed places near the running program. CopyReaderPage copies every file except issue data and
 * the page's own top-level worker and manifest. It rewrites index.html to open the shelf's first
 * issue and to name the shelf's manifest, and collects the PNG icons for that manifest. Last, it
 * writes reader/sw.js from the worker template, with the list of files to keep and a build name
 * taken from the copied files' hashes.
 */
#include "tools/shelf/reader_page.h"

#include <algorithm>

#include "files/content_hash.h"
#include "files/file_io.h"
#include "tools/shelf/fill.h"
#include "tools/shelf/site_writer.h"
#include "tools/shelf/templates.h"

namespace shelf {

namespace fs = std::filesystem;

namespace {

// Upper limits on the bytes read whole: the index.html that gets rewritten, and each icon passed
// on to the manifest.
constexpr size_t kMostPageBytes = 4 * files::kMiB;  // index.html
constexpr size_t kMostIconBytes = files::kMiB;

// The value of the attribute that follows `before` in `html` replaced by `value`; false when
// `before` is not there.
bool SetAttribute(std::string& html, const std::string& before, const std::string& value) {
  const size_t at = html.find(before);
  if (at == std::string::npos) return false;
  const size_t from = at + before.size();
  const size_t end = html.find('"', from);
  if (end == std::string::npos) return false;
  html.replace(from, end - from, EscapeHtml(value));
  return true;
}

}  // namespace

fs::path FindReaderPage(std::vector<fs::path>& tried) {
  std::error_code error;
  const fs::path folder = files::ThisProgram().parent_path();
  // The places looked at, all relative to the folder above the program's own folder:
  // share/zintal/web and web/site there, and build-web/site one level further up.
  tried = {folder.parent_path() / "share/zintal/web", folder.parent_path() / "web/site",
           folder.parent_path().parent_path() / "build-web/site"};
  for (const fs::path& candidate : tried) {
    // A place counts only when it holds both index.html and zintal.wasm as regular files; an error
    // while checking counts as not holding them.
    if (fs::is_regular_file(candidate / "index.html", error) &&
        fs::is_regular_file(candidate / "zintal.wasm", error)) {
      return candidate;
    }
  }
  return {};
}

ReaderCopy CopyReaderPage(SiteWriter& site, const fs::path& page, const std::string& firstIssue) {
  std::vector<fs::path> found;
  std::error_code error;
  // The walk stops at the first error, and the error is thrown right after the loop, so nothing is
  // copied from a page that can't be read in full.
  for (auto it = fs::recursive_directory_iterator(page, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const fs::path relative = it->path().lexically_relative(page);
    const std::string name = relative.generic_string();
    // `name` is the path from the page's top, so only the top-level sw.js and manifest are left
    // out, while .dat files are left out at any depth.
    if (relative.extension() == ".dat" || name == "sw.js" || name == "manifest.webmanifest") {
      continue;
    }
    found.push_back(relative);
  }
  if (error) throw files::FileError(page, "read the reader page", error.message());
  // Sorted so that the copy order, the worker's file list and the build hash don't depend on the
  // order the directory walk returns.
  std::sort(found.begin(), found.end());

  ReaderCopy copy;
  // What the page's worker keeps, from reader/: the page at its folder's address, its files, and
  // the issue it opens by itself.
  std::string kept = EscapeJson("./");
  for (const fs::path& relative : found) {
    const std::string at = "reader/" + relative.generic_string();
    if (relative == "index.html") {
      const std::vector<uint8_t> bytes = files::ReadWhole(page / relative, kMostPageBytes);
      std::string html(bytes.begin(), bytes.end());
      // "../" because these paths are read from reader/index.html, one folder below the site's
      // top.
      SetAttribute(html, "<meta name=\"zintal-issue\" content=\"", "../" + firstIssue);
      SetAttribute(html, "<link rel=\"manifest\" href=\"", "../manifest.webmanifest");
      site.Put(at, html);
    } else {
      site.Copy(at, page / relative);
    }
    // An icon whose size can't be read fails this test, because file_size with an error code
    // returns the largest value, and such an icon is left out of the manifest.
    if (relative.filename().string().starts_with("icon") && relative.extension() == ".png" &&
        fs::file_size(page / relative, error) <= kMostIconBytes) {
      copy.icons.push_back({at, files::ReadWhole(page / relative, kMostIconBytes)});
    }
    copy.files.push_back(at);
    kept += ", " + EscapeJson(relative.generic_string());
  }
  kept += ", " + EscapeJson("../" + firstIssue);

  // The build's name: the hashes of what the worker keeps.
  std::string hashes = firstIssue + "\n";
  // Hashes() is looked up with at(), so it throws if a path just put or copied is not in it; the
  // first issue's path leads the text.
  for (const std::string& file : copy.files) hashes += site.Hashes().at(file) + " " + file + "\n";
  site.Put("reader/sw.js",
           Fill(templates::kPageWorker,
                {{"BUILD", files::ContentHash(hashes).substr(0, 16)}, {"FILES", Raw{kept}}},
                Language::kScript));
  return copy;
}

}  // namespace shelf
