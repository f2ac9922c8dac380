#pragma once
// The reader page in the shelf's reader/: a part of the shelf, not a second site. Its files are
// copied a piece at a time, but for three:
//   - manifest.webmanifest is left out, and index.html names the shelf's (one app, the shelf);
//   - index.html opens the shelf's first issue when its address names none (its
//     <meta name="zintal-issue">);
//   - sw.js is the page's worker template filled for the shelf: it keeps the reader's files and
//     that first issue, nothing the shelf does not hold.
// Issue data (*.dat) are not copied.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/shelf/pages.h"

namespace shelf {

class SiteWriter;

// The reader page's folder as scripts/web.sh builds it: installed under share/zintal/web/ beside
// the tool's bin/, or in the build tree (build/web/site, or build-web/site beside build/). Fills
// `tried` with the places looked at; empty when none holds the page.
std::filesystem::path FindReaderPage(std::vector<std::filesystem::path>& tried);

struct ReaderCopy {
  std::vector<std::string> files;  // the site's paths of the files copied (reader/...)
  std::vector<SiteIcon> icons;     // its square PNG icons, for the shelf's manifest
};

// Copies the page from `page` into reader/; `firstIssue` is the first issue's data file from the
// site's top ("issues/FOLDER/NAME.dat").
ReaderCopy CopyReaderPage(SiteWriter& site, const std::filesystem::path& page,
                          const std::string& firstIssue);

}  // namespace shelf
