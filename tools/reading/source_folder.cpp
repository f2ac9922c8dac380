/*
 * Reads a source folder into an issue's data, gathering every problem into the findings instead of
 * stopping at the first. Each text file is read, reflowed if asked, encoded, checked against its
 * slot in kBlockTable and padded into data.blocks; then both pictures are encoded and checked
 * against their regions. textSizes and texts get one entry per block in block order, even when a
 * file fails. A block with errors is never written into data.blocks.
 */
#include "tools/reading/source_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "authoring/block_padding.h"
#include "authoring/issue_pictures.h"
#include "authoring/page_counts.h"
#include "authoring/picture_encoder.h"
#include "authoring/plural.h"
#include "authoring/reflow.h"
#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "reader/contents_page.h"
#include "tools/reading/findings.h"

namespace tools {

namespace fs = std::filesystem;

using authoring::Count;
using authoring::Describe;
using authoring::EncodedText;
using authoring::Severity;
using authoring::Thousands;

namespace {

// A text's listed problems, and a line for those past the list.
void AddAll(Findings& findings, const std::string& source, const EncodedText& text) {
  for (const auto& problem : text.problems) AddProblem(findings, source, problem);
  const size_t more = text.unlistedErrors + text.unlistedWarnings;
  if (more == 0) return;
  // The counts join the totals, so Summary and HasErrors include them; the line reads like "a.txt:
  // and 7 more of these in a.txt, not listed (2 errors, 5 warnings)".
  findings.unlistedErrors += text.unlistedErrors;
  findings.unlistedWarnings += text.unlistedWarnings;
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a long chain of "+".
  std::string line = source;
  line += ": and ";
  line += Thousands(more);
  line += " more of these in ";
  line += source;
  line += ", not listed (";
  line += Thousands(text.unlistedErrors);
  line += " errors, ";
  line += Thousands(text.unlistedWarnings);
  line += " warnings)";
  findings.unlisted.push_back(std::move(line));
}

// "FILE:LINE: error: ..." at the line where a text outgrows its slot, with how much too long.
std::string SlotOverflow(const std::string& source, const std::string& bytes, size_t slot) {
  const auto lineEnds = std::count(bytes.begin(), bytes.begin() + static_cast<long>(slot), '\n');
  const size_t line = static_cast<size_t>(lineEnds) + 1;
  return source + ":" + std::to_string(line) + ": error: the text runs out of its slot of " +
         std::to_string(slot) + " bytes on this line: it is " + std::to_string(bytes.size()) +
         " bytes, " + std::to_string(bytes.size() - slot) +
         " too many (see slots.txt; a line costs its characters and 2)";
}

}  // namespace

SourceIssue LoadSource(const fs::path& folder, const SourceOptions& options) {
  std::error_code error;
  // The error_code form reports a failure instead of throwing, so a missing folder reaches the
  // FileError below.
  if (!fs::is_directory(folder, error)) {
    throw files::FileError(folder, "read the source folder",
                           fs::exists(folder) ? "not a folder" : std::strerror(ENOENT));
  }
  SourceIssue source;
  Findings& findings = source.findings;
  // A file that is a link out of the folder is read, but said: it may not be what the author
  // meant to publish.
  const fs::path inside = fs::weakly_canonical(folder, error);
  const auto warnIfOutside = [&](const fs::path& path) {
    std::error_code ignored;
    const fs::path real = fs::weakly_canonical(path, ignored);
    if (ignored || inside.empty()) return;
    // std::mismatch walks path components, not characters, so /a/bc does not count as inside /a/b;
    // the file is inside only when all of the folder's components match.
    const auto [end, at] = std::mismatch(inside.begin(), inside.end(), real.begin(), real.end());
    if (end == inside.end()) return;
    findings.warnings.push_back(path.string() + ": warning: it leads to " + real.string() +
                                ", outside " + folder.string());
  };
  for (int n = 0; n < kBlockCount; ++n) {
    const fs::path path = folder / BlockFile(n);
    warnIfOutside(path);
    std::vector<uint8_t> bytes;
    try {
      bytes = files::ReadWhole(path, kMostTextBytes);
    } catch (const files::FileError& e) {
      findings.errors.push_back(e.what());
      source.textSizes.push_back(0);
      source.texts.emplace_back();
      continue;
    }
    std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Declared out here because utf8 points into it after the reflow.
    std::string wrapped;
    // Only articles are reflowed; the contents block keeps its lines, whose leading spaces mark
    // entries.
    if (options.wrap && n > 0) {
      wrapped = authoring::Reflow(std::string(utf8), authoring::kWrapColumns);
      utf8 = wrapped;
    }
    const EncodedText text = authoring::EncodeText(utf8, n, {options.ascii});
    AddAll(findings, path.string(), text);
    if (text.tabLine) {
      findings.notes.push_back(path.string() + ":" + std::to_string(text.tabLine) +
                               ": note: tabs became spaces, to the next multiple of " +
                               std::to_string(authoring::kTabColumns) +
                               " columns (the first on this line)");
    }
    source.textSizes.push_back(text.bytes.size());
    // An oversized text is stored as an empty string, keeping its place without the memory.
    source.texts.push_back(text.bytes.size() <= kMostKeptTextBytes ? text.bytes : std::string());
    if (text.HasErrors()) continue;
    if (n == 0) {
      const int entries = authoring::ContentsEntries(text.bytes);
      // A wrong count is an error, yet the block is still checked and padded into the data.
      if (entries != kRequiredEntries) {
        findings.errors.push_back(path.string() + ": error: " + EntriesProblem(entries));
      }
    }
    if (text.bytes.size() > kBlockTable[n]) {
      findings.errors.push_back(SlotOverflow(path.string(), text.bytes, kBlockTable[n]));
      continue;
    }
    std::string problem;
    if (auto padded = authoring::PadBlock(text.bytes, n, kBlockTable[n], problem)) {
      source.data.blocks[n] = std::move(*padded);
    } else {
      findings.errors.push_back(path.string() + ": error: " + problem);
    }
  }
  const auto picture = [&](const fs::path& path, const PaletteTable& palette, bool mainScreen,
                           int32_t region, std::vector<uint8_t>& stream) {
    try {
      stream = EncodePicture(authoring::PlanesFromPng(path, palette, mainScreen));
    } catch (const files::FileError& e) {
      findings.errors.push_back(e.what());
      return;
    }
    // The stream is kept even when too big; the error alone marks the data as not whole. A
    // 5,200-byte stream in a 5,000-byte region is reported as 200 more.
    if (stream.size() > static_cast<size_t>(region)) {
      findings.errors.push_back(
          path.string() + ": error: the picture's stream is " + std::to_string(stream.size()) +
          " bytes, " + std::to_string(stream.size() - region) + " more than its region of " +
          std::to_string(region) + "; use larger areas of one colour");
    }
  };
  // Only the folder's own pictures are checked for links out of it; a path given in the options is
  // read as given.
  if (options.intro.empty()) warnIfOutside(folder / "intro.png");
  if (options.main.empty()) warnIfOutside(folder / "main.png");
  // Both pictures are always tried, even after text errors, so one run reports everything.
  picture(options.intro.empty() ? folder / "intro.png" : options.intro, introPalette, false,
          kIntroRegionBytes, source.data.introStream);
  picture(options.main.empty() ? folder / "main.png" : options.main, mainPalette, true,
          kMainRegionBytes, source.data.mainStream);
  return source;
}

}  // namespace tools
