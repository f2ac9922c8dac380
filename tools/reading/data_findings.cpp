/*
 * Checks a loaded issue's data and gathers errors and warnings, each prefixed with the given name.
 * Both picture streams must decode to four planes, and block 0 must hold the required number of
 * contents entries. Each block's text is decoded, stripped of padding and encoded again, so that
 * the problems the encoder reports become findings.
 */
#include "tools/reading/data_findings.h"

#include "authoring/block_padding.h"
#include "authoring/page_counts.h"
#include "authoring/picture_encoder.h"
#include "authoring/plural.h"
#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "reader/contents_page.h"

namespace tools {

using authoring::Count;
using authoring::Describe;
using authoring::EncodedText;
using authoring::Severity;

Findings Inspect(const IssueData& issue, const std::string& name) {
  Findings findings;
  // The decoded planes are thrown away; only whether decoding succeeds matters, and each stream
  // that fails gives one error.
  const auto stream = [&](const std::vector<uint8_t>& bytes, const char* which) {
    PlaneSet planes{};
    if (!DecodeToPlanes(bytes, planes)) {
      findings.errors.push_back(name + ": error: the " + std::string(which) +
                                " picture's stream does not decode to four planes (it ends early "
                                "or a run passes a plane's end)");
    }
  };
  stream(issue.introStream, "intro");
  stream(issue.mainStream, "main-screen");
  const int entries = authoring::ContentsEntries(issue.blocks[0]);
  if (entries != kRequiredEntries) {
    findings.errors.push_back(name + ": " + BlockFile(0) + ": error: " + EntriesProblem(entries));
  }
  for (int n = 0; n < kBlockCount; ++n) {
    const EncodedText text = authoring::EncodeText(
        authoring::WithoutPadding(authoring::DecodeText(issue.blocks[n], n)), n);
    // Data that are no text at all would give a warning a line: the first few tell.
    constexpr size_t kMostPerBlock = 10;
    for (size_t i = 0; i < text.problems.size() && i < kMostPerBlock; ++i) {
      AddProblem(findings, name + ": " + BlockFile(n), text.problems[i]);
    }
    // With 14 problems, the first 10 are added one by one, then a single warning counts the other
    // 4.
    if (text.problems.size() > kMostPerBlock) {
      findings.warnings.push_back(name + ": " + BlockFile(n) + ": warning: " +
                                  Count(text.problems.size() - kMostPerBlock, "more warning") +
                                  " in this block");
    }
  }
  return findings;
}

}  // namespace tools
