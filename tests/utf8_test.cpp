// Strict UTF-8: the texts' decoder accepts exactly what glibc's iconv accepts as UTF-8, over
// every sequence of one and two bytes and the edges of every longer form; bad bytes are named
// escaped, at their line and column.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "authoring/text_encoding.h"

namespace {

// Counts an input as valid only when iconv converts it without error and consumes every byte.
// Resetting the shift state first keeps an earlier input that stopped midway from affecting this
// one.
bool IconvAccepts(iconv_t converter, const std::string& bytes) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // Copied because iconv takes a non-const char** and advances it.
  std::string in = bytes;
  // Each input byte yields at most one four-byte UTF-32 unit, so the output never runs out of
  // room. Running out would make iconv fail and read as a refusal.
  std::vector<char> out(bytes.size() * 4 + 16);
  char* from = in.data();
  char* to = out.data();
  size_t left = in.size(), room = out.size();
  return iconv(converter, &from, &left, &to, &room) != static_cast<size_t>(-1) && left == 0;
}

// An input is refused only if some problem message begins with "not valid UTF-8". Other problems
// are ignored, so only the decoder's verdict is compared with iconv's.
bool WeAccept(const std::string& bytes) {
  for (const auto& problem : authoring::EncodeText(bytes, 1).problems) {
    if (problem.message.starts_with("not valid UTF-8")) return false;
  }
  return true;
}

TEST(Utf8, AcceptsWhatIconvAccepts) {
  iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::vector<std::string> inputs;
  // Covers all 254 one-byte inputs and 254 × 254 two-byte inputs, with CR and LF skipped in either
  // position.
  for (int a = 0; a < 256; ++a) {
    if (a == '\n' || a == '\r') continue;  // line ends are the text's, not characters
    inputs.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      if (b == '\n' || b == '\r') continue;
      inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
  }
  // The edges of each range a later byte may take, after every lead byte of a longer form.
  const int edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xFF};
  // For each of the 32 leads, this makes 144 three-byte and 1728 four-byte inputs, 59,904 in all.
  for (int lead = 0xE0; lead <= 0xFF; ++lead) {
    for (int b : edges) {
      for (int c : edges) {
        inputs.push_back({static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c)});
        for (int d : edges) {
          inputs.push_back({static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c),
                            static_cast<char>(d)});
        }
      }
    }
  }
  size_t disagreements = 0;
  for (const std::string& input : inputs) {
    const bool theirs = IconvAccepts(converter, input);
    // Because of the &&, the count rises only on a mismatch, and only the first 10 mismatches are
    // reported one by one.
    if (WeAccept(input) != theirs && ++disagreements <= 10) {
      std::string hex;
      // Bytes are printed in decimal, each preceded by a space.
      for (unsigned char c : input) hex += " " + std::to_string(c);
      ADD_FAILURE() << "bytes" << hex << ": iconv " << (theirs ? "accepts" : "refuses");
    }
  }
  EXPECT_EQ(disagreements, 0u) << "of " << inputs.size() << " inputs";
  iconv_close(converter);
}

TEST(Utf8, BadBytesAreNamedEscapedAtTheirPlace) {
  struct Case {
    const char* name;
    std::string text;
    size_t line, column;
    const char* message;
  };
  const Case cases[] = {
      {"overlong slash, two bytes", "ab\xC0\xAF", 1, 3, "not valid UTF-8: \\xC0"},
      {"overlong slash, three bytes", "x\n\xE0\x80\xAF", 2, 1, "not valid UTF-8: \\xE0"},
      {"overlong slash, four bytes", "\xF0\x80\x80\xAF", 1, 1, "not valid UTF-8: \\xF0"},
      {"overlong NUL", "\xC0\x80", 1, 1, "not valid UTF-8: \\xC0"},
      {"a surrogate", "a\xED\xA0\x80", 1, 2, "not valid UTF-8: \\xED"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1, 1, "not valid UTF-8: \\xF4"},
      {"cut short", "abc\xE2\x94", 1, 4, "not valid UTF-8: \\xE2\\x94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines and columns start at 1 and count bytes. In "ab\xC0\xAF", the bad lead byte is column
    // 3. Only the first problem's place and message are checked.
    const auto text = authoring::EncodeText(c.text, 1);
    ASSERT_FALSE(text.problems.empty());
    EXPECT_TRUE(text.HasErrors());
    EXPECT_EQ(text.problems[0].line, c.line);
    EXPECT_EQ(text.problems[0].column, c.column);
    EXPECT_EQ(text.problems[0].message, c.message);
    for (const auto& problem : text.problems) {
      // Every message must be pure ASCII, so bad bytes appear only in their escaped form.
      for (unsigned char byte : problem.message) EXPECT_LT(byte, 0x80) << problem.message;
    }
  }
}

TEST(Utf8, ProblemsPastTheFirstHundredAreCounted) {
  // With the expected 900 unlisted, the 1000 bytes of 0xFF must give 1000 errors, and the cap must
  // be 100.
  const auto text = authoring::EncodeText(std::string(1000, '\xFF'), 1);
  EXPECT_EQ(text.problems.size(), authoring::kMostProblemsListed);
  EXPECT_EQ(text.unlistedErrors, 900u);
  EXPECT_TRUE(text.HasErrors());
}

}  // namespace
