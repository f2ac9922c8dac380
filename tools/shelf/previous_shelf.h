#pragma once
// What an update takes over from the site it replaces beyond files kept whole: where each of its
// issues stood on the old shelf (from its search/issues-N.json), so that an issue that is the
// same one again has its words taken from the old search index, renumbered, and its text
// edition kept, neither made again. The same one again: the same data (its hash as the site's
// mark lists it) under the same file name, so in the same folder, on a shelf of the same title
// and language (from its manifest). Only files that still hold the bytes the mark lists are read.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/shelf/pages.h"

namespace files {
class StagedFolder;
}  // namespace files

namespace shelf {

class SearchIndex;

class PreviousShelf {
 public:
  // The shelf `staged` replaces as a build with `page` would find it: empty when it replaces
  // none, when its title or language differ, or when its issue lists can't be read whole.
  PreviousShelf(const files::StagedFolder& staged, const PageText& page);

  // The old place of the issue whose data's hash is `hash` and entry `entry` (its folder and
  // data file set), when its words and text edition there are those of the same issue again.
  std::optional<uint32_t> Place(const std::string& hash, const ShelfEntry& entry) const;
  size_t Size() const { return issues_.size(); }
  // The content hash of the old place's text edition, as the mark lists it.
  std::string TextHash(uint32_t place) const;

  // Adds the old search index's words to `search`, the issue at old place k moved to place[k]
  // (SearchIndex::kGone: left out). False when a part can't be read whole as listed.
  bool TakeWords(SearchIndex& search, const std::vector<uint32_t>& place) const;

 private:
  struct Issue {
    std::string file;  // as the issue list has it (JSON)
    std::string folder, data, hash;
  };
  const files::StagedFolder& staged_;
  std::vector<Issue> issues_;
  std::map<std::string, uint32_t> byHash_;
};

}  // namespace shelf
