// Nothing lost: no command writes over one of its inputs, --force replaces only what zintool
// wrote, a second run on a target fails cleanly, and temporaries go when a run is interrupted
// or crashed. After every refused command the inputs' bytes are unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>

#include "files/output_guard.h"
#include "tests/tool_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Slurp;
using testing_support::TempDir;
using testing_support::Zintool;

// Every file under `root` (or `root` itself) with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (fs::is_regular_file(root)) {
    files[root.string()] = Slurp(root);
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = Slurp(entry.path());
  }
  return files;
}

// Runs in `folder` as the current folder, and goes back.
struct InFolder {
  explicit InFolder(const fs::path& folder) : back(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(back); }
  fs::path back;
};

TEST(NothingLost, OutputsThatAreInputsAreRefusedAndTheInputsKept) {
  TempDir dir;
  const fs::path d = dir.Path();
  const std::string reader = testing_support::MakeReader(dir).string();
  ASSERT_EQ(Zintool({"new", (d / "s").string()}).code, 0);
  ASSERT_EQ(
      Zintool({"pack", (d / "s").string(), "-o", (d / "i.exe").string(), "--reader", reader}).code,
      0);
  // d/box: a folder zintool wrote, holding the container and the user's own files.
  ASSERT_EQ(Zintool({"new", (d / "box").string()}).code, 0);
  fs::copy_file(d / "i.exe", d / "box/i.exe");
  testing_support::WriteFile(d / "box/notes.txt", {'n'});
  fs::create_directories(d / "box/.git/objects");
  testing_support::WriteFile(d / "box/.git/HEAD", {'h'});
  fs::create_symlink(d / "s/contents.txt", d / "contents-link.txt");
  // A folder of the user's, and a $HOME that zintool wrote (--force still leaves it).
  fs::create_directories(d / "mine");
  testing_support::WriteFile(d / "mine/letter.txt", {'l'});
  ASSERT_EQ(Zintool({"new", (d / "home").string()}).code, 0);
  const std::string s = (d / "s").string(), i = (d / "i.exe").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    fs::path input;  // whose bytes must stay
    std::string says;
    fs::path cwd = {};  // the current folder for the run, when not ""
  };
  const Case cases[] = {
      {"pack over its contents",
       {"pack", s, "-o", s + "/contents.txt", "--reader", reader},
       d / "s",
       "an input of this command"},
      {"pack over its picture",
       {"pack", s, "-o", s + "/intro.png", "--reader", reader},
       d / "s",
       "an input of this command"},
      {"pack over an article",
       {"pack", s, "-o", s + "/articles/05.txt", "--reader", reader},
       d / "s",
       "a file inside " + s},
      {"pack through a link to its input",
       {"pack", s, "-o", (d / "contents-link.txt").string(), "--reader", reader},
       d / "s",
       "an input of this command"},
      {"pack over its reader",
       {"pack", s, "-o", reader, "--reader", reader},
       reader,
       "an input of this command"},
      {"graft over its reader",
       {"graft", i, "-o", reader, "--reader", reader},
       reader,
       "an input of this command"},
      {"extract into the folder holding the container",
       {"extract", (d / "box/i.exe").string(), "-o", (d / "box").string(), "--force"},
       d / "box",
       "it holds"},
      {"extract --force over a folder of the user's",
       {"extract", i, "-o", (d / "mine").string(), "--force"},
       d / "mine",
       "zintool did not write it"},
      {"new --force over a folder of the user's",
       {"new", (d / "mine").string(), "--force"},
       d / "mine",
       "remove the folder by hand"},
      {"extract --force into the current folder",
       {"extract", i, "-o", ".", "--force"},
       d / "box",
       "the current folder",
       d / "box"},
      {"extract --force into its parent",
       {"extract", i, "-o", "..", "--force"},
       d,
       "the current folder or one of the folders it lies in",
       d / "box/.git"},
      {"extract --force into $HOME",
       {"extract", i, "-o", (d / "home").string(), "--force"},
       d / "home",
       "your home folder"},
      {"new --force into /", {"new", "/", "--force"}, d / "s", "the root folder"},
  };
  const char* home = std::getenv("HOME");
  const std::string keptHome = home ? home : "";
  ::setenv("HOME", (d / "home").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(c.input);
    testing_support::ToolRun run;
    if (c.cwd.empty()) {
      run = Zintool(c.args);
    } else {
      InFolder in(c.cwd);
      run = Zintool(c.args);
    }
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Snapshot(c.input), before) << "the input's bytes are unchanged";
  }
  if (home) ::setenv("HOME", keptHome.c_str(), 1);
  // Graft onto its own input is an update of the reader in front of the same data.
  ASSERT_EQ(Zintool({"graft", i, "-o", i, "--reader", reader}).code, 0);
  // A new file inside the source folder is no input: allowed.
  EXPECT_EQ(Zintool({"pack", s, "-o", s + "/out.exe", "--reader", reader}).code, 0);
}

TEST(NothingLost, ASecondRunOnALockedTargetFailsAtOnce) {
  TempDir dir;
  const fs::path lock = dir.Path() / ".zintool-lock-issue";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const auto run = Zintool({"new", (dir.Path() / "issue").string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("another zintool is writing " + (dir.Path() / "issue").string()),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "issue"));
  ::close(fd);
  // Released, the next run takes it, and leaves no lock behind.
  EXPECT_EQ(Zintool({"new", (dir.Path() / "issue").string()}).code, 0);
  EXPECT_FALSE(fs::exists(lock));
}

// Leftovers are removed only by their names, which only zintool makes, and only when the run
// that made them is over; a user's file that merely looks like one is never touched.
TEST(NothingLost, LeftTemporariesOfFinishedRunsGoUsersLookalikesStay) {
  TempDir dir;
  const fs::path d = dir.Path();
  std::string boot = "00000000";
  std::ifstream("/proc/sys/kernel/random/boot_id").read(boot.data(), 8);
  const std::string otherBoot = boot == "ffffffff" ? "eeeeeeee" : "ffffffff";
  const std::string live =
      ".zintool-tmp-" + boot + "-" + std::to_string(::getpid()) + "-0123456789abcdef";
  const std::string stale = ".zintool-tmp-" + otherBoot + "-1-0123456789abcdef";
  // What a SIGKILL leaves: a staging folder of an earlier boot, a file of a run still going.
  fs::create_directories(d / stale / "articles");
  testing_support::WriteFile(d / stale / "contents.txt", {'c'});
  testing_support::WriteFile(d / live, {'l'});
  // The user's own files, named as older zintools named their temporaries.
  const std::vector<std::string> users = {".issue.Ab12Cd", ".a.exe.backup", ".out.exe.Qq11Rr",
                                          ".issue.lock.old", ".zintool-tmp-notes"};
  for (const std::string& name : users) testing_support::WriteFile(d / name, {'u'});
  fs::create_directories(d / ".shelf.backup");
  testing_support::WriteFile(d / ".shelf.backup/keep.txt", {'k'});
  ASSERT_EQ(Zintool({"new", (d / "issue").string()}).code, 0);
  const std::string reader = testing_support::MakeReader(dir).string();
  ASSERT_EQ(
      Zintool({"pack", (d / "issue").string(), "-o", (d / "a.exe").string(), "--reader", reader})
          .code,
      0);
  EXPECT_FALSE(fs::exists(d / stale));
  EXPECT_TRUE(fs::exists(d / live)) << "its run is still going";
  for (const std::string& name : users) EXPECT_EQ(Slurp(d / name), "u") << name;
  EXPECT_EQ(Slurp(d / ".shelf.backup/keep.txt"), "k");
  EXPECT_TRUE(fs::exists(d / "a.exe"));
}

// A disk that fills up: the message names the file the user asked for, not a hidden temporary,
// whether the files are synced one by one (extract) or the folder at the end (site).
TEST(NothingLost, AFullDiskNamesTheTarget) {
  TempDir dir;
  const std::string reader = testing_support::MakeReader(dir).string();
  const fs::path container = dir.Path() / "i.exe", page = dir.Path() / "page";
  ASSERT_EQ(Zintool({"new", (dir.Path() / "s").string()}).code, 0);
  ASSERT_EQ(
      Zintool({"pack", (dir.Path() / "s").string(), "-o", container.string(), "--reader", reader})
          .code,
      0);
  fs::create_directories(page);
  std::ofstream(page / "index.html") << "<!doctype html><title>reader</title>";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* target;
  };
  const std::vector<Case> cases = {
      {"extract: the contents do not fit", {"extract", container.string(), "-o", "TARGET"}, "x"},
      {"site: the issue's data does not fit",
       {"site", "TARGET", container.string(), "--page", page.string()},
       "shelf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = dir.Path() / c.target;
    std::vector<std::string> args = c.args;
    std::replace(args.begin(), args.end(), std::string("TARGET"), target.string());
    rlimit kept{};
    ::getrlimit(RLIMIT_FSIZE, &kept);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = kept;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto run = Zintool(args);
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.rfind("zintool: " + target.string() + "/", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("/."), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(target));
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
  }
}

// A signal during a run: its temporaries go, and the process dies of the signal.
TEST(NothingLost, SignalsRemoveTemporaries) {
  TempDir dir;
  const fs::path container = dir.Path() / "i.exe";
  const std::string reader = testing_support::MakeReader(dir).string();
  ASSERT_EQ(Zintool({"new", (dir.Path() / "s").string()}).code, 0);
  ASSERT_EQ(
      Zintool({"pack", (dir.Path() / "s").string(), "-o", container.string(), "--reader", reader})
          .code,
      0);
  const fs::path temp = dir.Path() / "tmp";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::create_directories(temp);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("TMPDIR", temp.c_str(), 1);
      std::signal(signal, SIG_DFL);  // as a user's shell leaves it, however the tests were run
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(ZINTOOL_PATH, "zintool", "preview", container.c_str(), "-s", "Wait:100000000",
              "--frame-limit", "100000000", "-o", (dir.Path() / "shots").c_str(), nullptr);
      ::_exit(127);
    }
    // Wait until the run has made its temporary folder, then interrupt it.
    for (int i = 0; i < 500 && fs::is_empty(temp); ++i) ::usleep(10000);
    EXPECT_FALSE(fs::is_empty(temp));
    ::usleep(50000);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    EXPECT_TRUE(fs::is_empty(temp)) << "the temporary folder was removed";
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".zintool-"))
          << entry.path() << " was left behind";
    }
    fs::remove_all(temp);
  }
}

}  // namespace
