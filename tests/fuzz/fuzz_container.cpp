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

#include "container/container_image.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/zintool/commands.h"
#include "tools/zintool/issue_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int block = data[0] & 31;
  const std::string prefix(reinterpret_cast<const char*>(data + 1), size - 1);
  IssueData issue = testing_support::DefaultIssue();
  std::string& bytes = issue.blocks[block];
  bytes.replace(0, std::min(prefix.size(), bytes.size()), prefix, 0, bytes.size());

  const std::filesystem::path& scratch = fuzz::ScratchFolder();
  const std::vector<uint8_t> reader = {'M', 'Z', 0, 1, 2, 3};
  const std::vector<uint8_t> container = BuildContainer(reader, issue);
  tools::WriteAtomically(scratch / "reader", reader, false);
  tools::WriteAtomically(scratch / "issue.exe", container, false);
  std::ostringstream out, err;
  try {
    tools::Extract(scratch / "issue.exe", scratch / "source", out, err);
    tools::PackOptions options;
    options.source = scratch / "source";
    options.output = scratch / "packed.exe";
    options.reader = scratch / "reader";
    tools::Pack(options, out, err);
  } catch (const tools::ToolError& e) {
    if (block == 0 && tools::ContentsEntries(bytes) != 31) return 0;  // pack's rule, not a fault
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Fail("pack refuses what extract wrote");
  }
  fuzz::Require(tools::ReadWhole(scratch / "packed.exe") == container,
                "extract and pack do not give back the same file");
  return 0;
}
