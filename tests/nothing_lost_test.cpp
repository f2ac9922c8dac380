// Nothing lost, tried at random against a model of who owns what. A case is a small world of
// what a user keeps beside the tool's work (source folders, sites, containers, notes, .git
// folders, links both ways, names that look like the tool's temporaries, read-only folders),
// then a random sequence of the user's edits and of zintool runs on random targets: inputs as
// outputs, their parents and siblings, links, ".", "..", $HOME and new names, with and without
// --force, some interrupted by a signal at a random moment, some two to four at once.
//
// The model: what zintool wrote and nobody changed since is the tool's; everything else is the
// user's. After every run, nothing of the user's may have changed or gone, with one consent: a
// file output (pack, graft, picture -o FILE) may replace a regular file that lies outside every
// input of that command. Every output a run wrote must be whole (a container is the reader and
// an issue's data; a folder's mark lists exactly what is in it). Only a SIGKILL may leave
// anything behind, and only names of the tool's own (.zintool-tmp-, .zintool-lock-), which a
// later run removes or takes over.
//
// ZINTAL_NOTHING_LOST_SEED (the first case's seed), ZINTAL_NOTHING_LOST_CASES and
// ZINTAL_NOTHING_LOST_STEPS set the run; ZINTAL_NOTHING_LOST_DIR where the worlds are made
// (a tmpfs when there is one); ZINTAL_NOTHING_LOST_VERBOSE=1 prints every step,
// ZINTAL_NOTHING_LOST_KEEP=1 stops at the first failure and keeps its world for a look, and
// ZINTAL_NOTHING_LOST_ZINTOOL names the zintool to try (the build's by default).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "authoring/container_image.h"
#include "container/layout.h"
#include "files/content_hash.h"
#include "files/file_io.h"
#include "files/folder_mark.h"
#include "image/png.h"
#include "tests/tool_support.h"
#include "tools/reading/data_findings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtoull(text, nullptr, 10);
}

// ---------------------------------------------------------------------------------------------
// What is on disk: every entry under the case's folder, links not followed.

struct Entry {
  char kind = 'o';   // 'f' a regular file, 'd' a folder, 'l' a link, 'o' anything else
  std::string data;  // a file's content hash, a link's target
  unsigned mode = 0;
  bool SameContent(const Entry& other) const { return kind == other.kind && data == other.data; }
  bool operator==(const Entry& other) const = default;
};
using Tree = std::map<std::string, Entry>;  // by path relative to the case's folder
using testing_support::WriteText;

// A name only the tool makes: ".zintool-tmp-BOOT-PID-RANDOM" or ".zintool-lock-TARGET", as
// itself or as a folder some path lies in. A user's ".zintool-tmp-notes" is the user's.
bool IsToolsName(const std::string& path) {
  const auto hex = [](std::string_view text, size_t size) {
    return text.size() == size && text.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find('/', at), path.size());
    std::string_view name(path.data() + at, end - at);
    at = end + 1;
    if (name.starts_with(".zintool-lock-")) return true;
    if (!name.starts_with(".zintool-tmp-")) continue;
    name.remove_prefix(13);
    const size_t first = name.find('-'), second = name.find('-', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view pid = name.substr(first + 1, second - first - 1);
    if (hex(name.substr(0, first), 8) && !pid.empty() &&
        pid.find_first_not_of("0123456789") == std::string::npos &&
        hex(name.substr(second + 1), 16)) {
      return true;
    }
  }
  return false;
}

bool Under(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

void SnapshotInto(const fs::path& root, const std::string& top, Tree& tree) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(root / top, error), end; it != end;
       it.increment(error)) {
    if (error) break;
    const std::string key = it->path().lexically_relative(root).generic_string();
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) continue;
    Entry entry;
    entry.mode = info.st_mode & 07777;
    if (S_ISDIR(info.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISREG(info.st_mode)) {
      entry.kind = 'f';
      try {
        entry.data = files::DigestFile(it->path()).hash;
      } catch (const files::FileError& e) {
        entry.data = std::string("unreadable: ") + e.what();
      }
    } else if (S_ISLNK(info.st_mode)) {
      entry.kind = 'l';
      entry.data = fs::read_symlink(it->path(), error).string();
    }
    tree[key] = entry;
  }
}

// ---------------------------------------------------------------------------------------------
// zintool as a process.

struct Command {
  enum Output { kNone, kFolder, kFile };
  std::string name;               // new, extract, pack, graft, site, preview, picture, check
  std::vector<std::string> args;  // after "zintool"
  std::string cwd;                // relative to the case's folder
  Output output = kNone;
  files::FolderKind kind = files::FolderKind::kSource;
  std::string target;               // as given
  std::vector<std::string> inputs;  // as given; a file output may not replace these
  std::string container;            // graft: the issue whose data go behind the reader
};

struct Process {
  pid_t pid = -1;
  int status = 0;
  int signal = 0;  // sent, when it was
  fs::path errFile;
  Clock::time_point started;
  double seconds = 0;
};

std::string Quoted(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    if (!text.empty()) text += ' ';
    text += arg.find_first_of(" '\"") == std::string::npos && !arg.empty() ? arg : "'" + arg + "'";
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// One case.

class World {
 public:
  World(const fs::path& root, uint64_t seed) : root_(root), random_(seed) {}

  fs::path Abs(const std::string& key) const { return root_ / key; }
  std::string Key(const fs::path& path) const {
    return path.lexically_relative(root_).generic_string();
  }
  Tree Snap() const {
    Tree tree;
    SnapshotInto(root_, "w", tree);
    SnapshotInto(root_, "f", tree);
    return tree;
  }
  bool IsTools(const std::string& key, const Entry& entry) const {
    const auto found = wrote_.find(key);
    return found != wrote_.end() && found->second.SameContent(entry);
  }
  std::map<std::string, Entry>& Wrote() { return wrote_; }

  uint64_t Below(uint64_t n) { return n == 0 ? 0 : random_() % n; }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

  std::vector<std::string> steps;
  std::vector<std::string> violations;
  int runs = 0, signalled = 0, concurrent = 0;
  std::map<std::string, int> wroteBy;  // runs that wrote their output whole, by subcommand
  int tmpLeft = 0;                     // what killed runs left in $TMPDIR
  std::string verbose;

  // -- the user ---------------------------------------------------------------------------

  // Entries of the world that are no tool's leftovers, of the kind asked ('f', 'd', 0 for any).
  std::vector<std::string> Entries(char kind, const Tree& tree, bool fixture = false) const {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : tree) {
      if (IsToolsName(key)) continue;
      if (!fixture && !key.starts_with("w")) continue;
      if (kind == 0 || entry.kind == kind) keys.push_back(key);
    }
    return keys;
  }

  std::string Fresh(const std::string& stem) { return stem + "-" + std::to_string(++made_); }

  void UserStep() {
    const Tree tree = Snap();
    const std::vector<std::string> files = Entries('f', tree), folders = Entries('d', tree);
    const std::vector<std::string> all = Entries(0, tree);
    std::string did;
    const auto text = [&](const fs::path& at, const std::string& what) {
      std::ofstream(at, std::ios::binary | std::ios::app) << what;
    };
    switch (Below(12)) {
      case 0:
      case 1: {  // an edit, in place or as editors save (a new file renamed over the old)
        if (files.empty()) break;
        const std::string key = Pick(files);
        if (Chance(0.5)) {
          text(Abs(key), "\nedited " + std::to_string(++made_) + "\n");
          did = "edit " + key;
        } else {
          const fs::path temp = Abs(key).parent_path() / ".edit-swap";
          std::error_code error;
          fs::copy_file(Abs(key), temp, fs::copy_options::overwrite_existing, error);
          text(temp, "saved " + std::to_string(++made_) + "\n");
          fs::rename(temp, Abs(key), error);
          did = "save " + key;
        }
        break;
      }
      case 2:
      case 3: {  // a note, some named as older tools named their temporaries
        const std::string folder = Pick(folders);
        static const std::vector<std::string> kNames = {"notes.txt",     "TODO",
                                                        ".01.txt.swp",   "contents.txt~",
                                                        ".a.exe.backup", ".issue.lock.old",
                                                        ".site.Ab12Cd",  ".zintool-tmp-notes",
                                                        ".shelf.backup", "README.md",
                                                        "draft.png",     "mine.exe"};
        const std::string name = Pick(kNames);
        const fs::path at = Abs(folder) / name;
        std::error_code error;
        if (name == ".shelf.backup") {
          fs::create_directories(at, error);
          text(at / "keep.txt", "kept " + std::to_string(++made_));
        } else {
          text(at, "note " + std::to_string(++made_) + "\n");
        }
        did = "note " + Key(at);
        break;
      }
      case 4: {  // a repository
        const std::string folder = Pick(folders);
        std::error_code error;
        fs::create_directories(Abs(folder) / ".git/objects/ab", error);
        text(Abs(folder) / ".git/HEAD", "ref: refs/heads/main\n");
        text(Abs(folder) / ".git/objects/ab/cdef", "blob " + std::to_string(++made_));
        did = "git init " + folder;
        break;
      }
      case 5: {  // a link, either way: into the tool's folders or out of them
        const std::string folder = Pick(folders);
        std::string to = Pick(all);
        const fs::path at = Abs(folder) / Fresh("link");
        if (Chance(0.15)) to = Key(at);                              // a loop
        if (Chance(0.15)) to = Key(Abs(folder) / Fresh("nowhere"));  // nothing there yet
        std::error_code error;
        if (Chance(0.5)) {
          fs::create_symlink(Abs(to), at, error);
        } else {
          fs::create_symlink(Abs(to).lexically_relative(Abs(folder)), at, error);
        }
        did = "ln -s " + to + " " + Key(at);
        break;
      }
      case 6: {  // a second name for a file
        if (files.empty()) break;
        const std::string from = Pick(files), folder = Pick(folders);
        const fs::path at = Abs(folder) / Fresh("hard");
        std::error_code error;
        fs::create_hard_link(Abs(from), at, error);
        did = "ln " + from + " " + Key(at);
        break;
      }
      case 7: {  // read-only, or writable again
        const bool folder = Chance(0.6);
        if (!folder && files.empty()) break;
        const std::string key = folder ? Pick(folders) : Pick(files);
        if (key == "w" || key == "w/home") break;
        const unsigned mode = folder ? (Chance(0.7) ? 0555 : 0755) : (Chance(0.7) ? 0444 : 0644);
        ::chmod(Abs(key).c_str(), mode);
        did = "chmod " + ToOctal(mode) + " " + key;
        break;
      }
      case 8: {  // the user removes something
        if (all.empty()) break;
        const std::string key = Pick(all);
        if (key == "w" || key == "w/home") break;
        std::error_code error;
        fs::remove_all(Abs(key), error);
        did = "rm -r " + key;
        break;
      }
      case 9: {  // a rename within its folder: what the tool wrote stays the tool's
        const std::string key = Pick(all);
        if (key == "w" || key == "w/home") break;
        const std::string to = Key(Abs(key).parent_path() / Fresh(Abs(key).filename().string()));
        std::error_code error;
        fs::rename(Abs(key), Abs(to), error);
        if (error) break;
        Carry(key, to, tree, true);
        did = "mv " + key + " " + to;
        break;
      }
      case 10: {  // a copy
        const std::string key = Pick(folders);
        if (key == "w") break;
        const std::string to = Key(Abs(key).parent_path() / Fresh("copy"));
        std::error_code error;
        fs::copy(Abs(key), Abs(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 error);
        Carry(key, to, tree, false);
        did = "cp -r " + key + " " + to;
        break;
      }
      default: {  // an empty folder, some private
        const std::string folder = Pick(folders);
        const fs::path at = Abs(folder) / Fresh(Chance(0.5) ? "empty" : "site");
        ::mkdir(at.c_str(), Chance(0.3) ? 0700 : 0755);
        did = "mkdir " + Key(at);
        break;
      }
    }
    if (!did.empty()) Log("user: " + did);
  }

  // A line with the case's folder left out of its paths.
  std::string Short(std::string line) const {
    const std::string prefix = root_.string() + "/";
    for (size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at)) {
      line.replace(at, prefix.size(), "");
    }
    return line;
  }

  void Log(const std::string& line) {
    steps.push_back(line);
    if (!verbose.empty()) std::cout << "  " << line << "\n";
  }

  static std::string ToOctal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%o", mode);
    return text;
  }

  // What the tool wrote under `from` is, where it was copied or moved, still the tool's.
  void Carry(const std::string& from, const std::string& to, const Tree& tree, bool move) {
    std::map<std::string, Entry> carried;
    for (auto it = wrote_.begin(); it != wrote_.end();) {
      const auto now = tree.find(it->first);
      if (Under(it->first, from) && now != tree.end() && now->second.SameContent(it->second)) {
        carried[to + it->first.substr(from.size())] = it->second;
        if (move) {
          it = wrote_.erase(it);
          continue;
        }
      }
      ++it;
    }
    wrote_.insert(carried.begin(), carried.end());
  }

  // -- the tool -----------------------------------------------------------------------------

  Process Spawn(const Command& command, int index) {
    Process process;
    process.errFile = root_ / "l" / ("err-" + std::to_string(runs) + "-" + std::to_string(index));
    const fs::path cwd = Abs(command.cwd);
    // $HOME as the user has it: mostly the folder, sometimes through a link or relative.
    std::string home = Abs("w/home").string();
    if (Chance(0.1)) home = Abs("w/home-link").string();
    if (Chance(0.05)) home = Abs("w/home").lexically_relative(cwd).string();
    const std::string tmp = Abs("t").string();
    static const char* const tool = [] {
      const char* given = std::getenv("ZINTAL_NOTHING_LOST_ZINTOOL");
      return given && *given ? given : ZINTOOL_PATH;
    }();
    std::vector<std::string> line = {"zintool"};
    line.insert(line.end(), command.args.begin(), command.args.end());
    process.started = Clock::now();
    process.pid = ::fork();
    if (process.pid == 0) {
      std::vector<char*> argv;
      for (std::string& arg : line) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("TMPDIR", tmp.c_str(), 1);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) std::signal(signal, SIG_DFL);
      const int null = ::open("/dev/null", O_RDWR);
      const int err = ::open(process.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execv(tool, argv.data());
      ::_exit(127);
    }
    return process;
  }

  // Waits for it (killing it after a minute: a run that hangs is a fault too).
  bool Wait(Process& process) {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (true) {
      const pid_t done = ::waitpid(process.pid, &process.status, WNOHANG);
      if (done == process.pid) break;
      if (Clock::now() > deadline) {
        ::kill(process.pid, SIGKILL);
        ::waitpid(process.pid, &process.status, 0);
        return false;
      }
      ::usleep(500);
    }
    process.seconds = std::chrono::duration<double>(Clock::now() - process.started).count();
    return true;
  }

  // Where a run writes `given` from `cwd`, as the tool finds it: links at the end followed,
  // the folders on the way resolved by the kernel.
  // A folder target's ".." after a link is taken as written (the link's own folder), as
  // the tool takes it; a file target's as the kernel does.
  fs::path Resolve(const std::string& cwd, const std::string& given, bool folder = false) const {
    fs::path path = fs::path(given).is_absolute() ? fs::path(given) : Abs(cwd) / given;
    while (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
      path = path.parent_path();
    }
    std::error_code error;
    const std::string name = path.filename().string();
    if (name == "." || name == "..") return fs::weakly_canonical(path, error);
    fs::path target = path;
    try {
      target = files::WriteTarget(path);
    } catch (const std::exception&) {
    }
    if (folder) {
      target = fs::absolute(target).lexically_normal();
      if (!target.has_filename()) target = target.parent_path();
    }
    return fs::weakly_canonical(target.parent_path(), error) / target.filename();
  }

  Command MakeCommand(const Tree& tree, const std::string& cwd = {});
  void ToolStep();
  void RaceStep();
  void CheckStep(const std::vector<Command>& commands, std::vector<Process>& processes,
                 const Tree& before, const std::vector<fs::path>& regions,
                 const std::vector<std::vector<uint8_t>>& tails);
  std::string Whole(const Command& command, const fs::path& region,
                    const std::vector<uint8_t>& tail) const;
  void Sweep();

  std::string reader, page, fixtureIssue;  // absolute paths
  std::vector<uint8_t> readerBytes;
  std::map<std::string, double> took;  // a subcommand's usual time, to interrupt it at random

 private:
  fs::path root_;
  std::mt19937_64 random_;
  std::map<std::string, Entry> wrote_;
  int made_ = 0;
};

// A random command on random inputs and targets.
Command World::MakeCommand(const Tree& tree, const std::string& cwd) {
  const std::vector<std::string> files = Entries('f', tree), folders = Entries('d', tree);
  std::vector<std::string> containers, sources, pictures, ours;
  for (const std::string& key : files) {
    if (key.ends_with(".exe") || key.ends_with(".dat")) containers.push_back(key);
    if (key.ends_with(".png")) pictures.push_back(key);
    if (key.ends_with("/.zintool")) ours.push_back(key.substr(0, key.size() - 9));
  }
  for (const std::string& key : folders) {
    if (tree.contains(key + "/contents.txt")) sources.push_back(key);
  }
  for (const std::string& key : Entries('l', tree)) {  // links to inputs are inputs too
    std::error_code error;
    const fs::path at = Abs(key);
    if (fs::is_directory(at, error) && fs::exists(at / "contents.txt", error))
      sources.push_back(key);
    if (fs::is_regular_file(at, error) && (key.ends_with(".exe") || key.ends_with(".dat"))) {
      containers.push_back(key);
    }
  }
  if (containers.empty() || Chance(0.1)) containers.push_back(Key(fixtureIssue));
  if (sources.empty()) sources.push_back("w/src");
  if (pictures.empty()) pictures.push_back("w/src/intro.png");

  Command command;
  // The current folder: the world, $HOME, or any folder in it.
  command.cwd = Chance(0.3) ? "w" : Chance(0.3) ? "w/home" : Pick(folders);
  if (!cwd.empty()) command.cwd = cwd;
  std::error_code error;
  if (!fs::is_directory(Abs(command.cwd), error)) command.cwd = "w";
  const auto spell = [&](const std::string& key) {
    // Absolute, or relative to the current folder, sometimes with a slash at the end.
    std::string given =
        Chance(0.6) ? Abs(key).string() : Abs(key).lexically_relative(Abs(command.cwd)).string();
    if (given.empty()) given = ".";
    if (given.starts_with("-")) given = "./" + given;  // as a shell user would, past the options
    return given;
  };
  std::vector<std::string> inputs;  // keys
  const auto target = [&](bool folder) -> std::string {
    const uint64_t choice = Below(100);
    std::string key;
    if (choice < 25 && !ours.empty()) {
      key = Pick(ours);  // a folder the tool wrote, edited since or not
    } else if (choice < 40) {
      key = Pick(folders);
    } else if (choice < 55) {
      key = files.empty() ? Pick(folders) : Pick(files);
    } else if (choice < 70 && !inputs.empty()) {
      const std::string input = Pick(inputs);
      const uint64_t which = Below(3);
      key = which == 0   ? input
            : which == 1 ? Key(Abs(input).parent_path())
                         : input + "/contents.txt";
    } else if (choice < 85) {
      const std::string in = Chance(0.5) ? "w" : Pick(folders);
      // Names as users give them: spaces, other scripts, a line end, a backslash, a dash.
      static const std::vector<std::string> kStems = {
          "out", "my issue", "ausgabe-ü", "two\nlines", "back\\slash", "-dash", "out.exe"};
      key = in + "/" + Fresh(Pick(kStems) + (folder ? "" : ".exe"));
      if (Chance(0.2)) key = in + "/" + Fresh("new") + "/" + Fresh("deeper");
    } else {
      switch (Below(6)) {
        case 0:
          return ".";
        case 1:
          return command.cwd == "w" ? "." : "..";
        case 2:
          return Abs("w/home").string();
        case 3:
          return Abs(Pick(folders)).string() + "/";
        case 4: {
          const std::vector<std::string> links = Entries('l', tree);
          key = links.empty() ? "w/home" : Pick(links);
          // Through the link and back: the kernel and a plain reading of the path disagree.
          if (!links.empty() && Chance(0.3)) return Abs(key).string() + "/../" + Fresh("back");
          break;
        }
        default:
          key = Chance(0.5) ? Key(fs::path(reader)) : Key(fs::path(page));
      }
    }
    if (!key.starts_with("w") && !key.starts_with("f")) key = "w";
    return spell(key);
  };
  const bool force = Chance(0.5);
  switch (Below(20)) {
    case 0:
    case 1:
    case 2: {
      command.name = "new";
      command.output = Command::kFolder;
      command.kind = files::FolderKind::kSource;
      command.target = target(true);
      command.args = {"new", command.target};
      break;
    }
    case 3:
    case 4:
    case 5: {
      command.name = "extract";
      command.output = Command::kFolder;
      const std::string from = Pick(containers);
      inputs = {from};
      command.target = target(true);
      command.inputs = {spell(from)};
      command.args = {"extract", command.inputs[0], "-o", command.target};
      break;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
      command.name = "pack";
      command.output = Command::kFile;
      const std::string from = Pick(sources);
      inputs = {from};
      command.target = target(false);
      command.inputs = {spell(from), reader};
      command.args = {"pack", command.inputs[0], "-o", command.target, "--reader", reader};
      if (Chance(0.15) && !pictures.empty()) {
        command.inputs.push_back(spell(Pick(pictures)));
        command.args.insert(command.args.end(), {"--intro", command.inputs.back()});
      }
      break;
    }
    case 10:
    case 11: {
      command.name = "graft";
      command.output = Command::kFile;
      const std::string from = Pick(containers);
      inputs = {from};
      command.container = spell(from);
      command.target = Chance(0.2) ? command.container : target(false);
      command.inputs = {reader};
      command.args = {"graft", command.container, "-o", command.target, "--reader", reader};
      break;
    }
    case 12:
    case 13:
    case 14:
    case 15: {
      command.name = "site";
      command.output = Command::kFolder;
      command.kind = files::FolderKind::kSite;
      const uint64_t count = 1 + Below(3);
      for (uint64_t i = 0; i < count; ++i) {
        inputs.push_back(Chance(0.5) ? Pick(containers) : Pick(sources));
      }
      command.target = target(true);
      command.args = {"site", command.target};
      for (const std::string& input : inputs) {
        command.inputs.push_back(spell(input));
        command.args.push_back(command.inputs.back());
      }
      command.args.insert(command.args.end(), {"--page", page});
      if (Chance(0.3)) command.args.push_back("--keep-going");
      break;
    }
    case 16: {
      command.name = "preview";
      command.output = Command::kFolder;
      command.kind = files::FolderKind::kPreview;
      const std::string from = Pick(containers);
      inputs = {from};
      command.target = target(true);
      command.inputs = {spell(from)};
      command.args = {"preview", command.inputs[0], "-s", "Enter", "--frame-limit", "3000",
                      "-o",      command.target};
      break;
    }
    case 17: {
      command.name = "picture";
      command.output = Command::kFile;
      const std::string from = Pick(pictures);
      inputs = {from};
      command.target = target(false);
      command.inputs = {spell(from)};
      command.args = {"picture",      command.inputs[0], "-o",
                      command.target, "--palette",       Chance(0.5) ? "intro" : "main"};
      break;
    }
    default: {
      command.name = "check";
      command.args = {"check", spell(Chance(0.5) ? Pick(sources) : Pick(containers))};
      break;
    }
  }
  const bool takesForce = command.name == "new" || command.name == "extract" ||
                          command.name == "site" || command.name == "graft";
  if (force && takesForce) command.args.push_back("--force");
  return command;
}

void World::ToolStep() {
  const Tree before = Snap();
  const Command first = MakeCommand(before);
  // Alone, interrupted, or two to four at once on one target.
  std::vector<Command> commands = {first};
  const uint64_t mode = Below(100);
  if (mode >= 80) {
    const uint64_t more = 1 + Below(3);
    for (uint64_t i = 0; i < more; ++i) {
      commands.push_back(first);
      // Sometimes another subcommand on the same target, or on another in the same folder
      // (where each run's clean-up must leave the others' temporaries alone).
      const uint64_t kind = Below(10);
      if (first.output != Command::kNone && kind < 5) {
        Command other = MakeCommand(before, first.cwd);
        if (other.output != Command::kNone) {
          std::string target = first.target;
          if (kind >= 3) {  // beside where the first one writes, however it was spelled
            target = (Resolve(first.cwd, first.target).parent_path() / Fresh("beside")).string();
          }
          for (size_t a = 1; a < other.args.size(); ++a) {  // past the subcommand's name
            if (other.args[a] == other.target) other.args[a] = target;
          }
          other.target = target;
          commands.back() = other;
        }
      }
    }
    ++concurrent;
  }
  int signal = 0;
  if (mode >= 60 && mode < 90) {
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGKILL};
    signal = kSignals[Below(3)];
    ++signalled;
  }
  const double usual = took.contains(first.name) ? took[first.name] : 0.05;
  const auto delay = std::chrono::microseconds(Below(static_cast<uint64_t>(usual * 1.3e6) + 1));

  std::vector<fs::path> regions;
  std::vector<std::vector<uint8_t>> tails;
  for (const Command& command : commands) {
    regions.push_back(
        command.output == Command::kNone
            ? fs::path()
            : Resolve(command.cwd, command.target, command.output == Command::kFolder));
    std::vector<uint8_t> tail;
    if (!command.container.empty()) {
      try {
        const fs::path at = fs::path(command.container).is_absolute()
                                ? fs::path(command.container)
                                : Abs(command.cwd) / command.container;
        tail = files::ReadTail(at, kDataBytes);
      } catch (const std::exception&) {
      }
    }
    tails.push_back(tail);
  }
  std::string line = Short("zintool " + Quoted(first.args));
  line += "   (in " + first.cwd + ")";
  if (commands.size() > 1) line += ", " + std::to_string(commands.size()) + " at once";
  for (size_t i = 1; i < commands.size(); ++i) {
    if (commands[i].args != first.args) line += "; with " + Short(Quoted(commands[i].args));
  }
  if (signal) {
    line += std::string(", ") +
            (signal == SIGINT    ? "SIGINT"
             : signal == SIGTERM ? "SIGTERM"
                                 : "SIGKILL") +
            " after " + std::to_string(delay.count() / 1000) + " ms";
  }
  Log(line);

  std::vector<Process> processes;
  for (size_t i = 0; i < commands.size(); ++i) processes.push_back(Spawn(commands[i], int(i)));
  runs += static_cast<int>(commands.size());
  if (signal) {
    std::this_thread::sleep_for(delay);
    const size_t victim = Below(processes.size());
    ::kill(processes[victim].pid, signal);
    processes[victim].signal = signal;
  }
  for (Process& process : processes) {
    if (!Wait(process)) violations.push_back("a run hung for two minutes and was killed");
  }
  if (!signal && commands.size() == 1 && WIFEXITED(processes[0].status)) {
    took[first.name] = took.contains(first.name)
                           ? 0.8 * took[first.name] + 0.2 * processes[0].seconds
                           : processes[0].seconds;
  }
  CheckStep(commands, processes, before, regions, tails);
}

// A run whose target the user moves away while it works, putting a folder (or file) of their
// own in its place: whatever the moment, the user's new one stays, and the moved one is either
// as it was or the run's whole output.
void World::RaceStep() {
  const Tree before = Snap();
  std::vector<std::string> targets;
  for (const auto& [key, entry] : before) {
    if (IsToolsName(key) || !key.starts_with("w/")) continue;
    if (key.ends_with("/.zintool")) targets.push_back(key.substr(0, key.size() - 9));
    if (entry.kind == 'f' && key.ends_with(".exe") && IsTools(key, entry)) targets.push_back(key);
  }
  if (targets.empty()) return;
  const std::string target = Pick(targets);
  const bool folder = before.at(target).kind == 'd';
  Command command;
  command.cwd = "w";
  command.target = Abs(target).string();
  if (!folder) {
    command.name = "graft";
    command.output = Command::kFile;
    command.container = fixtureIssue;
    command.inputs = {reader};
    command.args = {"graft", fixtureIssue, "-o", command.target, "--reader", reader};
  } else {
    const auto mark = files::ParseMark(testing_support::Slurp(Abs(target) / files::kFolderMark));
    command.output = Command::kFolder;
    command.kind = mark ? mark->kind : files::FolderKind::kSource;
    if (command.kind == files::FolderKind::kSite) {
      command.name = "site";
      command.args = {"site", command.target, fixtureIssue, "--page", page, "--force"};
    } else if (command.kind == files::FolderKind::kPreview) {
      command.name = "preview";
      command.args = {"preview",       fixtureIssue, "-s", "Enter",
                      "--frame-limit", "3000",       "-o", command.target};
    } else {
      command.name = Chance(0.5) ? "new" : "extract";
      command.args =
          command.name == "new"
              ? std::vector<std::string>{"new", command.target, "--force"}
              : std::vector<std::string>{"extract", fixtureIssue, "-o", command.target, "--force"};
    }
  }
  const double usual = took.contains(command.name) ? took[command.name] : 0.05;
  const auto delay = std::chrono::microseconds(Below(static_cast<uint64_t>(usual * 1.3e6) + 1));
  const std::string aside = target + "-" + Fresh("aside");
  const std::string mine = "the user's own " + std::to_string(made_) + "\n";
  Log(Short("zintool " + Quoted(command.args)) + "   (in w), while the user moves " + target +
      " to " + aside + " after " + std::to_string(delay.count() / 1000) +
      " ms and puts their own in its place");
  Process process = Spawn(command, 0);
  ++runs;
  std::this_thread::sleep_for(delay);
  std::error_code error;
  fs::rename(Abs(target), Abs(aside), error);
  const bool moved = !error;
  // A file's place may take a file (which a file output may replace, as any file of the user's)
  // or a folder (which it may not).
  const bool asFolder = folder || Chance(0.5);
  if (moved) {
    if (asFolder) {
      fs::create_directory(Abs(target), error);
      WriteText(Abs(target) / "mine.txt", mine);
    } else {
      WriteText(Abs(target), mine);
    }
  }
  Wait(process);
  const bool succeeded = WIFEXITED(process.status) && WEXITSTATUS(process.status) == 0;
  const Tree after = Snap();
  if (!WIFEXITED(process.status) || WEXITSTATUS(process.status) > 1) {
    violations.push_back("the run ended badly: " + testing_support::Slurp(process.errFile));
  }
  if (!moved) {
    violations.push_back("the test could not move " + target + " (" + error.message() + ")");
    return;
  }
  const std::string users = asFolder ? target + "/mine.txt" : target;
  const bool replaced =
      !asFolder && succeeded &&
      Whole(command, Abs(target), files::ReadTail(fixtureIssue, kDataBytes)).empty();
  if (testing_support::Slurp(Abs(users)) != mine && !replaced) {
    const std::string there = testing_support::Slurp(Abs(users));
    violations.push_back(
        users + " (the user's, put there during the run) is gone or changed: it holds " +
        std::to_string(there.size()) + " bytes" +
        (there.size() == readerBytes.size() + kDataBytes ? " (a container)" : "") + "; the run " +
        (WIFEXITED(process.status) ? "exited with " + std::to_string(WEXITSTATUS(process.status))
                                   : std::string("was killed")) +
        ": " + testing_support::Slurp(process.errFile));
  }
  // The moved one: as it was, or the run's output, whole.
  bool asBefore = true;
  for (auto it = before.lower_bound(target); it != before.end() && Under(it->first, target); ++it) {
    const auto now = after.find(aside + it->first.substr(target.size()));
    if (now == after.end() || !now->second.SameContent(it->second)) asBefore = false;
  }
  size_t count = 0;
  for (auto it = after.lower_bound(aside); it != after.end() && Under(it->first, aside); ++it) {
    ++count;
  }
  size_t was = 0;
  for (auto it = before.lower_bound(target); it != before.end() && Under(it->first, target); ++it) {
    ++was;
  }
  asBefore = asBefore && count == was;
  std::string whole = "not written";
  if (!asBefore) {
    whole = succeeded ? Whole(command, Abs(aside), files::ReadTail(fixtureIssue, kDataBytes))
                      : "the run failed";
    if (!whole.empty()) {
      violations.push_back(aside +
                           " (moved away during the run) is neither as it was nor a whole "
                           "output: " +
                           whole);
    }
  }
  for (const auto& [key, entry] : after) {
    // What killed runs left before, moved aside with the rest, is not new.
    const std::string was = Under(key, aside) ? target + key.substr(aside.size()) : key;
    if (IsToolsName(key) && !before.contains(was)) violations.push_back(key + " was left behind");
  }
  // The moved one keeps its owner; the new one is the user's.
  if (asBefore) {
    Carry(target, aside, before, true);
  } else {
    for (auto it = after.lower_bound(aside); it != after.end() && Under(it->first, aside); ++it) {
      wrote_[it->first] = it->second;
    }
  }
  for (auto it = wrote_.begin(); it != wrote_.end();) {
    it = Under(it->first, target) || !after.contains(it->first) ? wrote_.erase(it) : std::next(it);
  }
  if (replaced && after.contains(target)) wrote_[target] = after.at(target);
}

// Whether the output at `region` is whole, as `command` writes it: "" when it is.
std::string World::Whole(const Command& command, const fs::path& region,
                         const std::vector<uint8_t>& tail) const {
  if (command.output == Command::kFolder) {
    const files::Ownership owned = files::CheckOwnership(region, command.kind, region, 3);
    if (!owned.Owned()) {
      std::string why;
      for (const std::string& difference : owned.differences) why += difference + "; ";
      return "its mark does not list what is in it: " + why;
    }
    for (const auto& [path, file] : owned.mark->files) {
      std::error_code error;
      if (!fs::exists(fs::symlink_status(region / path, error))) return path + " is missing";
    }
    const char* needed = command.kind == files::FolderKind::kSource ? "articles/31.txt"
                         : command.kind == files::FolderKind::kSite ? "index.html"
                                                                    : "00-start.png";
    if (!owned.mark->files.contains(needed)) return std::string("it has no ") + needed;
    return "";
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = files::ReadWhole(region, 64 * files::kMiB);
  } catch (const std::exception& e) {
    return e.what();
  }
  if (command.name == "picture") {
    try {
      const image::PngPicture picture = image::ReadPng(region);
      if (picture.width != 640 || picture.height != 480) return "the picture is not 640x480";
    } catch (const std::exception& e) {
      return std::string("the picture does not read: ") + e.what();
    }
    return "";
  }
  if (bytes.size() != readerBytes.size() + kDataBytes ||
      !std::equal(readerBytes.begin(), readerBytes.end(), bytes.begin())) {
    return "it is not the reader and " + std::to_string(kDataBytes) + " bytes of data (" +
           std::to_string(bytes.size()) + " bytes)";
  }
  const std::span<const uint8_t> data(bytes.data() + readerBytes.size(), kDataBytes);
  if (command.name == "graft") {
    if (!std::equal(data.begin(), data.end(), tail.begin(), tail.end())) {
      return "its data are not the last " + std::to_string(kDataBytes) + " bytes of " +
             command.container;
    }
    return "";
  }
  const tools::Findings findings = tools::Inspect(SplitContainer(bytes), region.string());
  if (findings.HasErrors()) return "its data are no issue: " + findings.errors.front();
  return "";
}

void World::CheckStep(const std::vector<Command>& commands, std::vector<Process>& processes,
                      const Tree& before, const std::vector<fs::path>& regions,
                      const std::vector<std::vector<uint8_t>>& tails) {
  const Tree after = Snap();
  bool killed = false;
  for (const Process& process : processes) {
    killed |= WIFSIGNALED(process.status) && WTERMSIG(process.status) == SIGKILL;
  }
  struct Region {
    std::string key;
    bool folder;
  };
  std::vector<Region> written;    // what the runs wrote, whole
  std::set<std::string> consent;  // files a file output may replace
  std::set<std::string> parents;  // folders made on the way to a target
  const auto inWritten = [&](const std::string& key) {
    for (const Region& region : written) {
      if (region.folder ? Under(key, region.key) : key == region.key) return true;
    }
    return false;
  };
  // The runs that succeeded first: a run that failed may find its target written by another.
  std::vector<size_t> order(commands.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](size_t i) {
    return WIFEXITED(processes[i].status) && WEXITSTATUS(processes[i].status) == 0;
  });
  for (const size_t i : order) {
    const Command& command = commands[i];
    const Process& process = processes[i];
    const std::string err = testing_support::Slurp(process.errFile);
    const std::string said = err.substr(0, 600);
    if (err.find("Sanitizer") != std::string::npos ||
        err.find("runtime error:") != std::string::npos) {
      violations.push_back("a sanitizer spoke: " + said);
    }
    if (WIFSIGNALED(process.status) && WTERMSIG(process.status) != process.signal) {
      violations.push_back("a run died of signal " + std::to_string(WTERMSIG(process.status)) +
                           ": " + said);
    }
    if (WIFEXITED(process.status) && WEXITSTATUS(process.status) > 1) {
      violations.push_back("a run exited with " + std::to_string(WEXITSTATUS(process.status)) +
                           ": " + said);
    }
    if (!verbose.empty()) {
      std::cout << "    -> "
                << (WIFEXITED(process.status)
                        ? "exit " + std::to_string(WEXITSTATUS(process.status))
                        : "signal " + std::to_string(WTERMSIG(process.status)))
                << ": " << said.substr(0, 300) << (said.ends_with("\n") ? "" : "\n");
    }
    if (command.output == Command::kNone) continue;
    const std::string key = Key(regions[i]);
    if (key.starts_with("..")) continue;
    const bool folder = command.output == Command::kFolder;
    bool changed = false;
    for (const Tree* tree : {&before, &after}) {
      for (auto it = tree->lower_bound(key); it != tree->end() && Under(it->first, key); ++it) {
        if (!folder && it->first != key) continue;
        const Tree* other = tree == &before ? &after : &before;
        const auto there = other->find(it->first);
        if (there == other->end() || !(there->second == it->second)) changed = true;
      }
    }
    const bool succeeded = WIFEXITED(process.status) && WEXITSTATUS(process.status) == 0;
    const bool byAnother = std::any_of(written.begin(), written.end(),
                                       [&](const Region& region) { return region.key == key; });
    if (succeeded || (changed && !byAnother)) {
      std::string whole = Whole(command, regions[i], tails[i]);
      // Two subcommands that both wrote one target (one perhaps killed after it was done):
      // the last one's output is there.
      for (const size_t j : order) {
        if (!whole.empty() && j != i && regions[j] == regions[i] &&
            commands[j].output != Command::kNone) {
          whole = Whole(commands[j], regions[j], tails[j]).empty() ? "" : whole;
        }
      }
      if (!whole.empty()) {
        violations.push_back(std::string(succeeded ? "wrote " : "a run that failed changed ") +
                             key + ", and it is not whole: " + whole);
      } else {
        written.push_back({key, folder});
        ++wroteBy[command.name];
      }
    }
    // A file output's consent: a regular file outside every input of its command.
    const auto was = before.find(key);
    if (!folder && was != before.end() && was->second.kind == 'f') {
      bool outside = true;
      for (const std::string& input : command.inputs) {
        const fs::path at =
            fs::path(input).is_absolute() ? fs::path(input) : Abs(command.cwd) / input;
        std::error_code error;
        const fs::path real = fs::weakly_canonical(at, error);
        if (Under(key, Key(real))) outside = false;
      }
      if (outside ||
          (!command.container.empty() && Resolve(command.cwd, command.container) == regions[i])) {
        consent.insert(key);
      }
    }
    // No output over an input, whoever wrote the input: a file output is no input and lies in
    // none (graft onto its own container aside), a folder output holds none.
    const bool alike = std::all_of(commands.begin(), commands.end(), [&](const Command& other) {
      return other.args == command.args;
    });
    for (const std::string& input : command.inputs) {
      // A new file inside an input folder takes nothing from it; another subcommand on the
      // target may have written it.
      if (!changed || !alike || (!folder && !before.contains(key))) break;
      const fs::path at =
          fs::path(input).is_absolute() ? fs::path(input) : Abs(command.cwd) / input;
      std::error_code error;
      const std::string real = Key(fs::weakly_canonical(at, error));
      if (folder ? Under(real, key) : Under(key, real)) {
        violations.push_back(command.name + " changed " + key + ", which is or holds its input " +
                             real);
      }
    }
    // Folders made on the way to the target.
    for (fs::path up = regions[i].parent_path();
         Key(up).starts_with("w") && !before.contains(Key(up)); up = up.parent_path()) {
      parents.insert(Key(up));
    }
  }

  std::vector<std::string> found;
  const auto lost = [&](const std::string& what) {
    if (found.size() < 8) found.push_back(what);
  };
  for (const auto& [key, was] : before) {
    if (IsToolsName(key)) continue;
    const auto now = after.find(key);
    const bool same = now != after.end() && now->second == was;
    if (same) continue;
    if (IsTools(key, was)) {
      // The tool's, unchanged since it wrote it: only a run that wrote it whole may change it.
      if (now != after.end() && now->second.SameContent(was)) continue;  // its mode changed
      if (!inWritten(key))
        lost(key + " (the tool's, as it wrote it) changed without a whole output");
      continue;
    }
    if (consent.contains(key) && was.kind == 'f' && inWritten(key)) continue;
    // An empty folder of the user's that a run wrote: nothing in it, but its mode stays.
    if (was.kind == 'd' && now != after.end() && now->second.kind == 'd' && inWritten(key)) {
      bool empty = true;
      for (auto it = before.upper_bound(key); it != before.end() && Under(it->first, key); ++it) {
        empty = false;
        break;
      }
      if (empty) {
        if (now->second.mode != was.mode) {
          lost(key + " (the user's empty folder, mode " + ToOctal(was.mode) + ") is now mode " +
               ToOctal(now->second.mode));
        }
        continue;
      }
    }
    if (now == after.end()) {
      lost(key + " (the user's) is gone");
    } else if (now->second.SameContent(was)) {
      lost(key + " (the user's) changed mode " + ToOctal(was.mode) + " to " +
           ToOctal(now->second.mode));
    } else {
      lost(key + " (the user's) was changed");
    }
  }
  for (const auto& [key, now] : after) {
    if (before.contains(key)) continue;
    if (IsToolsName(key)) {
      if (!killed) lost(key + " was left behind by a run that was not killed with SIGKILL");
      continue;
    }
    if (inWritten(key) || parents.contains(key)) continue;
    lost(key + " is new, and no run wrote it whole");
  }
  for (const std::string& what : found) violations.push_back(what);
  // What the tool wrote is the tool's; what is gone is nobody's.
  for (const auto& [key, now] : after) {
    if (inWritten(key) || parents.contains(key) || (IsToolsName(key) && !before.contains(key))) {
      wrote_[key] = now;
    }
  }
  for (auto it = wrote_.begin(); it != wrote_.end();) {
    it = after.contains(it->first) ? std::next(it) : wrote_.erase(it);
  }
  // The temporary folder holds nothing but what a killed preview left.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Abs("t"), error)) {
    if (!killed) violations.push_back("$TMPDIR holds " + entry.path().filename().string());
    if (killed) ++tmpLeft;  // a killed preview's copy of its issue: no later run removes it
    fs::remove_all(entry.path(), error);
  }
}

// A later run removes what killed runs left: a run writing in the same folder removes their
// temporaries, and a run on the same target takes the lock over.
void World::Sweep() {
  const Tree tree = Snap();
  std::set<std::string> folders;
  std::vector<std::string> locks;
  for (const auto& [key, entry] : tree) {
    const fs::path path(key);
    const std::string name = path.filename().string();
    if (name.starts_with(".zintool-tmp-") && IsToolsName(name)) {
      folders.insert(path.parent_path().string());
    }
    if (name.starts_with(".zintool-lock-")) locks.push_back(key);
  }
  if (folders.empty() && locks.empty()) return;
  Log("sweep: what killed runs left");
  std::vector<std::string> kept;  // locks beside a folder of the user's: no run may take those
  for (const std::string& folder : folders) {
    Command command;
    command.name = "graft";
    command.output = Command::kFile;
    command.cwd = "w";
    command.container = fixtureIssue;
    command.target = Abs(folder).string() + "/" + Fresh("sweep.exe");
    command.inputs = {reader};
    command.args = {"graft", command.container, "-o", command.target, "--reader", reader};
    const Tree before = Snap();
    std::vector<Process> processes = {Spawn(command, 0)};
    Wait(processes[0]);
    CheckStep({command}, processes, before, {Resolve(command.cwd, command.target)},
              {files::ReadTail(fixtureIssue, kDataBytes)});
  }
  for (const std::string& lock : locks) {
    const fs::path at = Abs(lock);
    const fs::path target =
        at.parent_path() / at.filename().string().substr(std::string(".zintool-lock-").size());
    std::error_code error;
    Command command;
    command.cwd = "w";
    command.target = target.string();
    struct stat info {};
    const bool there = ::lstat(target.c_str(), &info) == 0;
    if (there && (info.st_mode & 0222) == 0) {
      kept.push_back(lock);  // a read-only target: refused before its lock is looked at
      continue;
    }
    if (!there || S_ISREG(info.st_mode)) {
      command.name = "graft";
      command.output = Command::kFile;
      command.container = fixtureIssue;
      command.inputs = {reader};
      command.args = {"graft", fixtureIssue, "-o", command.target, "--reader", reader};
    } else {
      const files::Ownership source =
          files::CheckOwnership(target, files::FolderKind::kSource, target, 1);
      const files::Ownership site =
          files::CheckOwnership(target, files::FolderKind::kSite, target, 1);
      command.output = Command::kFolder;
      if (source.Owned()) {
        command.name = "new";
        command.args = {"new", command.target, "--force"};
      } else if (site.Owned()) {
        command.name = "site";
        command.kind = files::FolderKind::kSite;
        command.args = {"site", command.target, fixtureIssue, "--page", page, "--force"};
      } else {
        kept.push_back(lock);
        continue;
      }
    }
    const Tree before = Snap();
    std::vector<Process> processes = {Spawn(command, 0)};
    Wait(processes[0]);
    std::vector<uint8_t> tail;
    if (command.name == "graft") tail = files::ReadTail(fixtureIssue, kDataBytes);
    CheckStep({command}, processes, before, {Resolve(command.cwd, command.target)}, {tail});
  }
  for (const auto& [key, entry] : Snap()) {
    if (!IsToolsName(key) || std::find(kept.begin(), kept.end(), key) != kept.end()) continue;
    if (key.find("/.zintool-tmp-") != std::string::npos &&
        key.find('/', key.find("/.zintool-tmp-") + 1) != std::string::npos) {
      continue;  // inside a leftover folder: that folder is named already
    }
    // A process id in the name that some process has again (ids come round on a busy machine)
    // keeps the temporary, as the tool means: only one whose owner is gone is removed.
    const std::string name = fs::path(key).filename().string();
    if (name.starts_with(".zintool-tmp-")) {
      const size_t first = name.find('-', 13), second = name.find('-', first + 1);
      const int pid = std::atoi(name.substr(first + 1, second - first - 1).c_str());
      if (pid > 0 && ::kill(pid, 0) == 0) continue;
    }
    violations.push_back(key + " is still there after a later run in its folder");
  }
}

// ---------------------------------------------------------------------------------------------
// The world every case starts from, made once: a stand-in reader and page, and what a user
// has after a few runs of the tool.

struct Template {
  fs::path root;
  std::map<std::string, Entry> wrote;
};

int RunHere(const fs::path& root, const std::vector<std::string>& args) {
  World world(root, 0);
  Command command;
  command.cwd = "w";
  command.args = args;
  Process process = world.Spawn(command, 0);
  world.Wait(process);
  if (!WIFEXITED(process.status) || WEXITSTATUS(process.status) != 0) {
    std::cerr << "nothing lost: setting up failed: zintool " << Quoted(args) << ": "
              << testing_support::Slurp(process.errFile);
    return 1;
  }
  return 0;
}

fs::path WorldsFolder() {
  if (const char* dir = std::getenv("ZINTAL_NOTHING_LOST_DIR"); dir && *dir) return dir;
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

void MakeWritable(const fs::path& root) {
  std::error_code error;
  ::chmod(root.c_str(), 0755);
  for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
    if (error) break;
    if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0755);
  }
}

void RemoveWorld(const fs::path& root) {
  MakeWritable(root);
  std::error_code error;
  fs::remove_all(root, error);
}

bool MakeTemplate(Template& out) {
  out.root = WorldsFolder() / ("zintal-nothing-lost-" + std::to_string(::getpid()));
  RemoveWorld(out.root);
  const fs::path& r = out.root;
  for (const char* folder : {"w", "f", "l", "t", "w/home", "w/home/work"}) {
    fs::create_directories(r / folder);
  }
  std::string reader = std::string("\x7F") + "ELF" + "zintal native reader; an issue's data follow";
  reader.resize(3000, '\xCC');
  WriteText(r / "f/reader", reader);
  WriteText(r / "f/page/index.html", "<!doctype html><title>reader</title>");
  WriteText(r / "f/page/zintal.wasm", "wasm");
  WriteText(r / "f/page/icons/icon-192.png", "png");
  WriteText(r / "w/home/notes.txt", "the user's notes\n");
  WriteText(r / "w/home/odd names/a\nline \\ and \x1b[31mred.txt", "odd\n");
  fs::create_directory_symlink("home", r / "w/home-link");
  WriteText(r / "w/home/.profile", "export EDITOR=vi\n");
  const std::string R = (r / "f/reader").string(), P = (r / "f/page").string();
  const auto w = [&](const char* key) { return (r / "w" / key).string(); };
  int failed = 0;
  failed += RunHere(r, {"new", (r / "f/src").string(), "--title", "FIXTURE"});
  failed += RunHere(
      r, {"pack", (r / "f/src").string(), "-o", (r / "f/issue.exe").string(), "--reader", R});
  failed += RunHere(r, {"new", w("src")});
  failed += RunHere(r, {"pack", w("src"), "-o", w("issue.exe"), "--reader", R});
  failed += RunHere(r, {"extract", w("issue.exe"), "-o", w("ex")});
  failed += RunHere(r, {"new", w("home/mag"), "--title", "HOME"});
  failed += RunHere(r, {"site", w("site"), w("issue.exe"), w("src"), "--page", P});
  failed += RunHere(
      r, {"preview", w("issue.exe"), "-s", "Enter", "--frame-limit", "3000", "-o", w("shots")});
  if (failed) return false;
  const std::vector<uint8_t> data = files::ReadTail(r / "w/issue.exe", kDataBytes);
  testing_support::WriteFile(r / "w/data/issue.dat", data);  // the user's copy
  Tree tree;
  SnapshotInto(r, "w", tree);
  for (const auto& [key, entry] : tree) {
    for (const char* ours : {"w/src", "w/issue.exe", "w/ex", "w/home/mag", "w/site", "w/shots"}) {
      if (Under(key, ours)) out.wrote[key] = entry;
    }
  }
  fs::remove_all(r / "f/src");
  return true;
}

TEST(NothingLost, RandomRunsLoseNothingOfTheUsers) {
  Template base;
  ASSERT_TRUE(MakeTemplate(base));
  const uint64_t first = EnvNumber("ZINTAL_NOTHING_LOST_SEED", 1);
  // A few cases by default, fewer where every run is several times slower.
#if defined(__SANITIZE_ADDRESS__)
  constexpr uint64_t kCases = 2;
#else
  constexpr uint64_t kCases = 4;
#endif
  const uint64_t cases = EnvNumber("ZINTAL_NOTHING_LOST_CASES", kCases);
  const uint64_t stepsPerCase = EnvNumber("ZINTAL_NOTHING_LOST_STEPS", 14);
  const bool verbose = EnvNumber("ZINTAL_NOTHING_LOST_VERBOSE", 0) != 0;
  const bool keep = EnvNumber("ZINTAL_NOTHING_LOST_KEEP", 0) != 0;
  const auto started = Clock::now();
  int runs = 0, signalled = 0, concurrent = 0, failures = 0;
  std::map<std::string, double> took;
  std::map<std::string, int> wroteBy;
  int tmpLeft = 0;
  uint64_t ran = 0;
  for (uint64_t seed = first; seed < first + cases; ++seed) {
    ++ran;
    const fs::path root = base.root.string() + "-case";
    RemoveWorld(root);
    fs::copy(base.root, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    World world(root, seed);
    world.Wrote() = base.wrote;
    world.reader = (root / "f/reader").string();
    world.page = (root / "f/page").string();
    world.fixtureIssue = (root / "f/issue.exe").string();
    world.readerBytes = files::ReadWhole(world.reader, files::kMiB);
    world.took = took;
    if (verbose) {
      world.verbose = "1";
      std::cout << "seed " << seed << ":\n";
    }
    // The user's own things first, then runs and edits in turn.
    const uint64_t edits = 4 + world.Below(8);
    for (uint64_t i = 0; i < edits; ++i) world.UserStep();
    for (uint64_t step = 0; step < stepsPerCase && world.violations.empty(); ++step) {
      if (world.Chance(0.3)) {
        world.UserStep();
      } else if (world.Chance(0.1)) {
        world.RaceStep();
      } else {
        world.ToolStep();
      }
    }
    if (world.violations.empty()) world.Sweep();
    runs += world.runs;
    signalled += world.signalled;
    concurrent += world.concurrent;
    took = world.took;
    for (const auto& [name, count] : world.wroteBy) wroteBy[name] += count;
    tmpLeft += world.tmpLeft;
    if (!world.violations.empty()) {
      ++failures;
      std::ostringstream report;
      report << "nothing lost: seed " << seed << " failed (ZINTAL_NOTHING_LOST_SEED=" << seed
             << " ZINTAL_NOTHING_LOST_CASES=1 repeats it"
             << (keep ? "; the world stays in " + root.string() : std::string()) << ")\nsteps:\n";
      for (size_t i = 0; i < world.steps.size(); ++i) {
        report << "  " << i + 1 << ". " << world.steps[i] << "\n";
      }
      report << "what went wrong after the last step:\n";
      for (const std::string& violation : world.violations) report << "  " << violation << "\n";
      ADD_FAILURE() << report.str();
      if (keep || failures >= 3) break;  // a kept world stays as the failure left it
    }
  }
  if (!keep || failures == 0) RemoveWorld(base.root.string() + "-case");
  RemoveWorld(base.root);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::cout << "nothing lost: " << ran << " cases from seed " << first << ", " << runs << " runs ("
            << signalled << " interrupted, " << concurrent << " concurrent groups) in " << seconds
            << " s: " << ran / seconds << " cases per second\n  outputs written whole:";
  for (const auto& [name, count] : wroteBy) std::cout << " " << name << " " << count;
  std::cout << "\n  left in $TMPDIR by a SIGKILL: " << tmpLeft << "\n";
}

}  // namespace
