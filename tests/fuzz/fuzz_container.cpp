// A whole container through the authoring tool: extracted to a folder and packed again, it must
// be the same file. The first byte chooses a block (its low five bits); the rest overwrites the
// start of that block in the tests' default issue. The one refusal allowed is pack's rule of 31
// contents entries, when the input broke it.
//
// Each run writes and reads both pictures as PNG files, so this target is slow; the block texts,
// where the faults lie, are fuzz_roundtrip's at full speed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/container_image.h"
#include "authoring/page_counts.h"
#include "files/file_io.h"
#include "files/file_output.h"
#include "platform/reader_mark.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/zintool/cli.h"
#include "tools/zintool/extract.h"
#include "tools/zintool/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int block = data[0] & 31;
  const std::string prefix(reinterpret_cast<const char*>(data + 1), size - 1);
  IssueData issue = testing_support::DefaultIssue();
  std::string& bytes = issue.blocks[block];
  bytes.replace(0, std::min(prefix.size(), bytes.size()), prefix, 0, bytes.size());

  const std::filesystem::path& scratch = fuzz::ScratchFolder();
  // The least file pack takes for our reader: an ELF header and the reader's mark.
  std::vector<uint8_t> reader = {0x7F, 'E', 'L', 'F'};
  reader.insert(reader.end(), platform::kReaderMark.begin(), platform::kReaderMark.end());
  const std::vector<uint8_t> container = BuildContainer(reader, issue);
  files::WriteAtomically(scratch / "reader", reader);
  files::WriteAtomically(scratch / "issue.exe", container);
  std::filesystem::remove(scratch / "packed.exe");
  std::ostringstream out, err;
  const auto refused = [&](const char* what) {
    std::fprintf(stderr, "%s", err.str().c_str());
    fuzz::Fail(what);
  };
  try {
    if (tools::Extract({scratch / "issue.exe", scratch / "source", true}, out, err) != 0) {
      refused("extract refuses a container whose pictures decode");
    }
    tools::PackOptions options;
    options.source = scratch / "source";
    options.output = scratch / "packed.exe";
    options.reader = scratch / "reader";
    if (tools::Pack(options, out, err) != 0) {
      if (block == 0 && authoring::ContentsEntries(bytes) != 31) return 0;  // pack's rule
      refused("pack refuses what extract wrote");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Fail("extract or pack failed");
  }
  fuzz::Require(files::ReadWhole(scratch / "packed.exe", tools::kMostContainerBytes) == container,
                "extract and pack do not give back the same file");
  return 0;
}
