// How the reader finds its issue: a named file, the current folder, its own executable, the
// installed issue; and the places it names when none opens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "container/layout.h"
#include "frontends/sdl/issue_search.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using frontend::CarriesIssue;
using frontend::FindIssue;

// This test program's own ELF file, with `extra` bytes behind it.
fs::path ExecutableWithTail(const fs::path& folder, size_t extra) {
  // Each tail length gets its own file name, because copy_file with default options fails when the
  // destination already exists, and one test makes several of these copies in the same folder.
  const fs::path path = folder / ("reader" + std::to_string(extra));
  // Copying the running test program gives the candidate a real ELF image, so only the appended
  // bytes differ between cases.
  fs::copy_file("/proc/self/exe", path);
  // The stream is a temporary, so the filler is flushed and the file closed before the path is
  // returned and read.
  std::ofstream(path, std::ios::app | std::ios::binary) << std::string(extra, '\x5A');
  return path;
}

// Runs in an empty current folder, restoring the old one after.
class InEmptyFolder : public ::testing::Test {
 protected:
  // The old folder is saved before switching, and TearDown switches back. The relative names used
  // by the tests ("plain", "folder", "zintal01.exe") therefore land in the temporary folder.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.Path());
  }
  void TearDown() override { fs::current_path(old_); }
  testing_support::TempDir dir_;
  fs::path old_;
};

TEST_F(InEmptyFolder, AnExecutableCarriesAnIssueWhenTheDataFollowItsImage) {
  EXPECT_FALSE(CarriesIssue(ExecutableWithTail(dir_.Path(), 0)));
  // The boundary is traced here: a tail one byte short of kDataBytes is refused, and a tail of
  // exactly kDataBytes is accepted.
  EXPECT_FALSE(CarriesIssue(ExecutableWithTail(dir_.Path(), kDataBytes - 1)));
  EXPECT_TRUE(CarriesIssue(ExecutableWithTail(dir_.Path(), kDataBytes)));
  testing_support::WriteFile("plain", std::vector<uint8_t>(kDataBytes * 2, 0));
  // Twice kDataBytes of zeros is still refused, so length alone does not make a carrier.
  EXPECT_FALSE(CarriesIssue("plain")) << "no ELF image";
  EXPECT_FALSE(CarriesIssue("missing"));
}

TEST_F(InEmptyFolder, NamedIssueIsUsedAsGivenAndItsFailureNamed) {
  struct Case {
    fs::path given;
    bool found;
    std::string tried;
  };
  testing_support::WriteFile("mine.exe", std::vector<uint8_t>(10, 0));
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  const Case cases[] = {
      {"mine.exe", true, ""},
      {"missing.exe", false, "missing.exe (no such file)"},
      {"folder", false, "folder (is a directory)"},
      {"pipe", false, "pipe (not a regular file)"},  // refused, never waited on
  };
  for (const Case& c : cases) {
    // The executable and installed paths under /nowhere never exist. Once a name is given, only
    // that name decides the outcome.
    const auto search = FindIssue(c.given, "/nowhere/reader", "/nowhere/zintal01.exe");
    EXPECT_EQ(search.found, c.found) << c.given;
    EXPECT_EQ(search.mapTo, c.given) << "the fixed name opens the named file";
    // Only the first tried entry is checked. An empty list is compared as "", which is what the
    // found case expects.
    EXPECT_EQ(search.tried.empty() ? "" : search.tried.front(), c.tried);
  }
}

TEST_F(InEmptyFolder, WithoutANameTheCurrentFolderThenItselfThenTheInstalledIssue) {
  const fs::path installed = dir_.Path() / "installed.exe";
  const fs::path bare = ExecutableWithTail(dir_.Path(), 0);
  const fs::path packed = ExecutableWithTail(dir_.Path(), kDataBytes);

  // Nothing is there yet, so all three places fail and are listed in search order: the current
  // folder's zintal01.exe, then the executable itself, then the installed path.
  auto search = FindIssue(std::nullopt, bare, installed);
  EXPECT_FALSE(search.found);
  ASSERT_EQ(search.tried.size(), 3u);
  EXPECT_EQ(search.tried[0], (dir_.Path() / "zintal01.exe").string() + " (no such file)");
  EXPECT_EQ(search.tried[1], bare.string() + " (no issue behind its code)");
  EXPECT_EQ(search.tried[2], installed.string() + " (no such file)");

  testing_support::WriteFile(installed, {1});
  search = FindIssue(std::nullopt, bare, installed);
  EXPECT_TRUE(search.found);
  EXPECT_EQ(search.mapTo, installed);

  // A packed executable wins over an existing installed issue.
  search = FindIssue(std::nullopt, packed, installed);
  EXPECT_EQ(search.mapTo, packed) << "a packed issue started from elsewhere reads itself";

  testing_support::WriteFile("zintal01.exe", {1});
  search = FindIssue(std::nullopt, packed, installed);
  EXPECT_TRUE(search.found);
  // With zintal01.exe in the current folder, it is found first, ahead of both the packed
  // executable and the installed path.
  EXPECT_TRUE(search.mapTo.empty()) << "the current folder's, as the program opens it itself";
}

}  // namespace
