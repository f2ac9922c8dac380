// What the tool owns: only what it wrote and what is still as it wrote it. Each row below is a
// way a careful user once lost work; each checks that the user's bytes are as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "files/file_io.h"
#include "files/file_output.h"
#include "files/staged_folder.h"
#include "tests/tool_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Slurp;
using testing_support::TempDir;
using testing_support::WriteText;
using testing_support::Zintool;

// Every file and link under `root` with its bytes (a link by where it leads), and every folder.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(root).string();
    if (name.starts_with(".zintool-")) continue;  // the tool's own leftovers
    if (it->is_symlink()) {
      seen[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      seen[name] = Slurp(it->path());
    } else if (it->is_directory()) {
      seen[name] = "/";
    }
  }
  return seen;
}

class Ownership : public testing::Test {
 protected:
  void SetUp() override {
    d = dir.Path();
    reader = testing_support::MakeReader(dir).string();
    WriteText(d / "page/index.html", "<!doctype html><title>reader</title>");
    WriteText(d / "page/zintal.wasm", "wasm");
    ASSERT_EQ(Zintool({"new", (d / "plain").string()}).code, 0);
    ASSERT_EQ(
        Zintool({"pack", (d / "plain").string(), "-o", (d / "a.exe").string(), "--reader", reader})
            .code,
        0);
  }
  TempDir dir;
  fs::path d;
  std::string reader;
};

TEST_F(Ownership, RefusedOutputsLeaveTheUsersBytes) {
  // An author's folder from new, edited, under version control.
  ASSERT_EQ(Zintool({"new", (d / "mine").string()}).code, 0);
  WriteText(d / "mine/articles/01.txt", "My own first article.\n");
  WriteText(d / "mine/.git/HEAD", "ref: refs/heads/main\n");
  // A source folder with many entries listed before its picture.
  ASSERT_EQ(Zintool({"new", (d / "big").string()}).code, 0);
  for (int i = 0; i < 3000; ++i) WriteText(d / "big/aa" / std::to_string(i), "");
  // A folder zintool wrote that holds $HOME; an empty read-only folder.
  ASSERT_EQ(Zintool({"new", (d / "holder").string()}).code, 0);
  fs::create_directories(d / "ro");
  fs::permissions(d / "ro", fs::perms(0555));
  WriteText(d / "stdout.txt", "the user's log\n");
  const int log = ::open((d / "stdout.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(log, 0);
  const std::string viaProc = "/proc/self/fd/" + std::to_string(log);
  const std::string a = (d / "a.exe").string(), page = (d / "page").string();
  struct Row {
    const char* name;
    std::vector<std::string> args;
    fs::path kept;  // whose bytes must stay
    std::string says;
  };
  const Row rows[] = {
      {"site --force over an author's edited source folder",
       {"site", (d / "mine").string(), a, "--page", page, "--force"},
       d / "mine",
       "not a site (zintool site wrote it); " + (d / "mine/articles/01.txt").string() +
           " was changed; " + (d / "mine/.git").string() +
           " was not written by zintool; remove the folder by hand if you mean it"},
      {"site --force over an untouched source folder",
       {"site", (d / "plain").string(), a, "--page", page, "--force"},
       d / "plain",
       "it is a source folder (zintool new or extract wrote it), not a site"},
      {"new --force over an edited source folder",
       {"new", (d / "mine").string(), "--force"},
       d / "mine",
       "mine/articles/01.txt was changed"},
      {"pack over its picture behind thousands of entries",
       {"pack", (d / "big").string(), "-o", (d / "big/intro.png").string(), "--reader", reader},
       d / "big",
       "an input of this command"},
      {"graft over the running tool",
       {"graft", a, "-o", "/proc/self/exe", "--reader", reader},
       d / "a.exe",
       "/proc"},
      {"picture over a file through /proc",
       {"picture", (d / "plain/intro.png").string(), "-o", viaProc, "--palette", "intro"},
       d / "stdout.txt",
       "/proc"},
      {"new --force over a folder that holds $HOME",
       {"new", (d / "holder").string(), "--force"},
       d / "holder",
       "your home folder"},
      {"new --force over an empty read-only folder",
       {"new", (d / "ro").string(), "--force"},
       d / "ro",
       "read-only"},
  };
  const char* home = std::getenv("HOME");
  const std::string keptHome = home ? home : "";
  fs::create_directories(d / "holder/home");
  ::setenv("HOME", (d / "holder/home").c_str(), 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto before = fs::is_directory(row.kept)
                            ? Snapshot(row.kept)
                            : std::map<std::string, std::string>{{"", Slurp(row.kept)}};
    const auto run = Zintool(row.args);
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    const auto after = fs::is_directory(row.kept)
                           ? Snapshot(row.kept)
                           : std::map<std::string, std::string>{{"", Slurp(row.kept)}};
    EXPECT_EQ(after, before) << "the user's bytes are unchanged";
  }
  if (home) ::setenv("HOME", keptHome.c_str(), 1);
  ::close(log);
  struct stat info {};
  ASSERT_EQ(::stat((d / "ro").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0555u);
}

TEST_F(Ownership, LookalikeNamesAndEscapesAreTheUsers) {
  // Files named as older zintools named their temporaries are the user's, whatever runs.
  const std::vector<fs::path> lookalikes = {d / ".a.exe.backup", d / ".o.png.backup",
                                            d / ".shelf.backup/notes.txt", d / ".a.exe.lock.old",
                                            d / ".shelf.Ab12Cd/x"};
  for (const fs::path& path : lookalikes) WriteText(path, "mine");
  EXPECT_EQ(
      Zintool({"pack", (d / "plain").string(), "-o", (d / "a.exe").string(), "--reader", reader})
          .code,
      0);
  EXPECT_EQ(Zintool({"picture", (d / "plain/intro.png").string(), "-o", (d / "o.png").string(),
                     "--palette", "intro"})
                .code,
            0);
  EXPECT_EQ(Zintool({"site", (d / "shelf").string(), (d / "a.exe").string(), "--page",
                     (d / "page").string()})
                .code,
            0);
  EXPECT_EQ(Zintool({"site", (d / "shelf").string(), (d / "a.exe").string(), "--page",
                     (d / "page").string(), "--force"})
                .code,
            0);
  for (const fs::path& path : lookalikes) EXPECT_EQ(Slurp(path), "mine") << path;
  // Nothing of the tool's is left beside its outputs.
  for (const auto& entry : fs::directory_iterator(d)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".zintool-")) << entry.path();
  }
  // A name with an escape sequence is printed escaped, never raw.
  const auto run = Zintool({"new", (d / "\x1b[31mred").string()});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\\x1b[31mred"), std::string::npos) << run.out;
}

// Checked at the moment of the act: whatever took the target's place while a run worked is
// left as it is, and the run fails saying so.
TEST_F(Ownership, TheTargetIsCheckedAgainAtTheSwap) {
  ASSERT_EQ(Zintool({"site", (d / "site").string(), (d / "a.exe").string(), "--page",
                     (d / "page").string()})
                .code,
            0);
  {
    files::StagedFolder staged(d / "site", files::FolderKind::kSite, true);
    staged.Write("index.html", std::string("new"));
    fs::rename(d / "site", d / "moved");
    WriteText(d / "site/letter.txt", "the user's new folder");
    EXPECT_THROW(staged.Commit(), files::FileError);
  }
  EXPECT_EQ(Slurp(d / "site/letter.txt"), "the user's new folder");
  EXPECT_TRUE(fs::exists(d / "moved/index.html"));
  {
    files::StagedFolder staged(d / "fresh", files::FolderKind::kSite, false);
    staged.Write("index.html", std::string("new"));
    WriteText(d / "fresh/letter.txt", "made meanwhile");
    EXPECT_THROW(staged.Commit(), files::FileError);
  }
  EXPECT_EQ(Slurp(d / "fresh/letter.txt"), "made meanwhile");
  {
    WriteText(d / "out.bin", "old output");
    files::FileOutput output(d / "out.bin");
    WriteText(d / "other.bin", "the user's file");
    fs::rename(d / "other.bin", d / "out.bin");
    const std::string bytes = "new";
    EXPECT_THROW(output.Write({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
                 files::FileError);
  }
  EXPECT_EQ(Slurp(d / "out.bin"), "the user's file");
  // A file the tool wrote in its folder and then changed by the user, during the run: the same.
  {
    files::StagedFolder staged(d / "moved", files::FolderKind::kSite, true);
    WriteText(d / "moved/index.html", "edited while the run worked");
    EXPECT_THROW(staged.Commit(), files::FileError);
  }
  EXPECT_EQ(Slurp(d / "moved/index.html"), "edited while the run worked");
}

// A folder named through a link and "..": written where the system finds that name (beside
// the link's target), not where the name reads without the link.
TEST_F(Ownership, DotDotAfterALinkLeadsOutOfItsTarget) {
  fs::create_directories(d / "shelves/current");
  fs::create_directory_symlink(d / "shelves/current", d / "link");
  {
    files::StagedFolder staged(d / "link/../site", files::FolderKind::kSite, false);
    staged.Write("index.html", std::string("new"));
    staged.Commit();
  }
  EXPECT_EQ(Slurp(d / "shelves/site/index.html"), "new");
  EXPECT_FALSE(fs::exists(d / "site"));
}

// Preview writes a folder of its own: a second run replaces its first whole, and a folder of
// the user's is refused.
TEST_F(Ownership, PreviewWritesAFolderOfItsOwn) {
  const std::string a = (d / "a.exe").string(), shots = (d / "shots").string();
  const auto first = Zintool({"preview", a, "-s", "Esc", "-f", "90", "-o", shots});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("frame90.png"), std::string::npos) << first.out;
  const auto again = Zintool({"preview", a, "-s", "Enter Esc", "-o", shots});
  ASSERT_EQ(again.code, 0) << again.err;
  // Exactly what the second run wrote: the first run's pictures are gone, none mixed in.
  std::string listed;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(d / "shots")) {
    if (entry.path().filename() != ".zintool") names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) listed += name + "\n";
  EXPECT_EQ(listed, again.out);
  EXPECT_EQ(listed.find("frame90"), std::string::npos);
  WriteText(d / "mine/photo.png", "the user's photo");
  const auto refused = Zintool({"preview", a, "-s", "Esc", "-o", (d / "mine").string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("zintool did not write it"), std::string::npos) << refused.err;
  EXPECT_EQ(Snapshot(d / "mine"),
            (std::map<std::string, std::string>{{"photo.png", "the user's photo"}}));
}

// Runs to one file at once: each succeeds whole or fails saying another is writing; the file
// is whole after all of them.
TEST_F(Ownership, ConcurrentRunsToOneFileSucceedWholeOrSaySo) {
  const fs::path out = d / "conc.exe";
  for (int round = 0; round < 8; ++round) {
    std::vector<pid_t> children;
    std::vector<fs::path> logs;
    for (int i = 0; i < 4; ++i) {
      logs.push_back(d / ("log" + std::to_string(i)));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const int fd = ::open(logs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(ZINTOOL_PATH, "zintool", "pack", (d / "plain").c_str(), "-o", out.c_str(),
                "--reader", reader.c_str(), nullptr);
        ::_exit(127);
      }
      children.push_back(child);
    }
    for (size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      ::waitpid(children[i], &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      const std::string log = Slurp(logs[i]);
      if (WEXITSTATUS(status) != 0) {
        EXPECT_NE(log.find("another zintool is writing " + out.string()), std::string::npos) << log;
      }
    }
    EXPECT_EQ(Slurp(out), Slurp(d / "a.exe"));
  }
  for (const auto& entry : fs::directory_iterator(d)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".zintool-")) << entry.path();
  }
}

}  // namespace
