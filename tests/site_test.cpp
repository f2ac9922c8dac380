// zintool site through its command line: the folder it writes, the table of bad inputs and
// targets it refuses without writing anything, names, updates and threads; and the shelf's
// templates and search index.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "files/content_hash.h"
#include "files/output_guard.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"
#include "tools/shelf/fill.h"
#include "tools/shelf/search_index.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Slurp;
using testing_support::TempDir;
using testing_support::WriteText;
using testing_support::Zintool;

// The reader page as scripts/web.sh leaves it, in small: the built-in issue's data is not copied.
fs::path MakePage(const TempDir& dir) {
  const fs::path page = dir.Path() / "page";
  WriteText(page / "index.html", "<!doctype html><title>reader</title>");
  WriteText(page / "zintal.wasm", "wasm");
  WriteText(page / "icons/icon-192.png", "png");
  WriteText(page / "zintal01.dat", "issue");
  return page;
}

// An issue's data file; `article3` replaces article 3's text, `masthead` heads the contents
// (code page 437).
fs::path MakeIssue(const TempDir& dir, const std::string& name, const std::string& article3 = {},
                   const std::string& masthead = {}) {
  IssueData issue = testing_support::DefaultIssue();
  if (!article3.empty()) testing_support::SetBlock(issue, 3, article3);
  if (!masthead.empty()) {
    testing_support::SetBlock(issue, 0, masthead + "\r\n" + testing_support::ContentsText());
  }
  const std::vector<uint8_t> data = BuildData(issue);
  const fs::path path = dir.Path() / name;
  fs::create_directories(path.parent_path());
  testing_support::WriteFile(path, data);
  return path;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(Site, WritesTheShelfTheReaderPageAndATextEditionPerIssue) {
  TempDir dir;
  const fs::path page = MakePage(dir);
  const fs::path a = MakeIssue(dir, "a/mag.exe");
  const fs::path b = MakeIssue(dir, "b/mag.exe",
                               "Caf\x82 <b>&</b>\r\n\xC9\xCD\xCD\xBB quokkas\r\n\x01\r\nReaders");
  const fs::path site = dir.Path() / "site";
  const auto run = Zintool({"site", site.string(), a.string(), b.string(), "--page", page.string(),
                            "--title", "Old <mags>"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Two issues with one file name are told apart by their data; the page's files all come, but
  // its issue data.
  const std::string shelf = Slurp(site / "index.html");
  EXPECT_EQ(Occurrences(shelf, "class=\"issue\""), 2u);
  EXPECT_NE(shelf.find("<h1>Old &lt;mags&gt;</h1>"), std::string::npos);
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(site / "issues")) {
    folders.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(folders.size(), 2u);
  for (const std::string& name : folders) {
    // Named by the file and the data's hash: another issue's data, another name.
    EXPECT_TRUE(name.starts_with("mag-") && name.size() == 4 + 12) << name;
    EXPECT_EQ(fs::file_size(site / "issues" / name / "mag.dat"), kDataBytes);
    for (const char* file : {"cover.png", "intro.png", "main.png", "text.html"}) {
      EXPECT_TRUE(fs::is_regular_file(site / "issues" / name / file)) << name << "/" << file;
    }
    EXPECT_NE(shelf.find("reader/index.html?issue=../issues/" + name + "/mag.dat#article=31"),
              std::string::npos);
  }
  EXPECT_TRUE(fs::is_regular_file(site / "reader/icons/icon-192.png"));
  // Installable under its own title; the page's icon here is no PNG, so it is left out.
  const std::string manifest = Slurp(site / "manifest.webmanifest");
  EXPECT_NE(manifest.find("\"name\": \"Old <mags>\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"icons\": []"), std::string::npos) << manifest;
  EXPECT_NE(shelf.find("<link rel=\"manifest\" href=\"manifest.webmanifest\">"), std::string::npos);
  EXPECT_FALSE(fs::exists(site / "reader/zintal01.dat"));
  // The reader is the shelf's: one manifest, and its worker keeps only what the shelf holds.
  EXPECT_FALSE(fs::exists(site / "reader/manifest.webmanifest"));
  const std::string worker = Slurp(site / "reader/sw.js");
  EXPECT_EQ(worker.find("zintal01.dat"), std::string::npos) << worker;
  EXPECT_NE(worker.find("\"../issues/" + folders[0] + "/mag.dat\""), std::string::npos) << worker;
  EXPECT_NE(worker.find("\"icons/icon-192.png\""), std::string::npos) << worker;
  EXPECT_TRUE(fs::is_regular_file(site / files::kFolderMark));
  // Article 3 of the second issue in Unicode, escaped, its page break kept; its words in the
  // index.
  std::string text;
  for (const std::string& name : folders) text += Slurp(site / "issues" / name / "text.html");
  EXPECT_NE(
      text.find("Café &lt;b&gt;&amp;&lt;/b&gt;\n╔══╗ quokkas\n</pre>\n<hr>\n<pre>\nReaders\n"),
      std::string::npos);
  EXPECT_NE(Slurp(site / "search/qu.txt").find("quokkas\t"), std::string::npos);
  EXPECT_NE(Slurp(site / "search/ca.txt").find("cafe\t"), std::string::npos);
}

TEST(Site, RefusesBadInputsAndTargetsWithoutWriting) {
  TempDir dir;
  const std::string page = MakePage(dir).string();
  const std::string issue = MakeIssue(dir, "zintal01.exe").string();
  const fs::path notes = dir.Path() / "notes.txt";
  WriteText(notes, "not an issue\n");
  const fs::path theirs = dir.Path() / "theirs", ours = dir.Path() / "ours";
  WriteText(theirs / "keep.txt", "mine");
  ASSERT_EQ(Zintool({"site", ours.string(), issue, "--page", page}).code, 0);
  WriteText(dir.Path() / "inside/zintal02.exe", Slurp(issue));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* said;  // on the error stream
    size_t issues;     // on the shelf written, when code is 0
  };
  const std::string out = (dir.Path() / "out").string();
  const std::vector<Case> cases = {
      {"a non-issue among the inputs",
       {out, issue, notes.string()},
       1,
       "not written: 1 input is not an issue the reader can read (--keep-going skips them)",
       0},
      {"a non-issue skipped",
       {out, issue, notes.string(), "--keep-going"},
       0,
       "skipped " /* notes.txt */,
       1},
      {"a missing input",
       {out, issue, (dir.Path() / "nowhere.exe").string()},
       1,
       "nowhere.exe: can't read: No such file or directory",
       0},
      {"no issue at all", {out, notes.string(), "--keep-going"}, 1, "no issue to put on it", 0},
      {"one input given twice", {out, issue, issue}, 0, "the same issue as", 1},
      {"a folder with files the tool did not write",
       {theirs.string(), issue},
       1,
       "it exists and is not empty (--force replaces it)",
       0},
      {"the same with --force",
       {theirs.string(), issue, "--force"},
       1,
       "zintool did not write it",
       0},
      {"a site the tool wrote, without --force",
       {ours.string(), issue},
       1,
       "it exists and is not empty",
       0},
      {"a folder that holds an input",
       {(dir.Path() / "inside").string(), (dir.Path() / "inside/zintal02.exe").string(), "--force"},
       1,
       ", an input of this command",
       0},
      {"the same named with a slash",
       {(dir.Path() / "inside/").string(), (dir.Path() / "inside/zintal02.exe").string()},
       1,
       ", an input of this command",
       0},
      {"the current folder",
       {".", issue},
       1,
       "it is the current folder or one of the folders it lies in",
       0},
      {"a page folder without the page",
       {out, issue, "--page", dir.Path().string()},
       1,
       "it holds no index.html",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"site"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "--page") == args.end()) {
      args.insert(args.end(), {"--page", page});
    }
    const auto run = Zintool(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    if (c.code == 0) {
      EXPECT_EQ(Occurrences(Slurp(fs::path(out) / "index.html"), "class=\"issue\""), c.issues);
      fs::remove_all(out);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
  }
  EXPECT_EQ(Slurp(theirs / "keep.txt"), "mine");
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "inside/zintal02.exe"));
  // A site the tool wrote is replaced with --force, whole.
  const auto again = Zintool({"site", ours.string(), issue, issue, "--force", "--page", page});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(Occurrences(Slurp(ours / "index.html"), "class=\"issue\""), 1u);
}

TEST(Site, ShelfComesInPagesEachWithItsIssuesForTheSearch) {
  TempDir dir;
  std::vector<std::string> args = {"site", (dir.Path() / "site").string(), "--page",
                                   MakePage(dir).string()};
  for (int i = 1; i <= 31; ++i) {
    args.push_back(
        MakeIssue(dir, "n" + std::to_string(i) + ".dat", "Number " + std::to_string(i)).string());
  }
  const auto run = Zintool(args);
  ASSERT_EQ(run.code, 0) << run.err;
  const fs::path site = dir.Path() / "site";
  const std::string first = Slurp(site / "index.html"), second = Slurp(site / "shelf-2.html");
  EXPECT_EQ(Occurrences(first, "class=\"issue\""), 30u);
  EXPECT_EQ(Occurrences(second, "class=\"issue\""), 1u);
  EXPECT_NE(first.find("Issues 1–30 of 31: <a aria-current=\"page\">1</a> <a "
                       "href=\"shelf-2.html\">2</a></nav>"),
            std::string::npos);
  EXPECT_NE(second.find("id=\"issue-31\""), std::string::npos);
  EXPECT_TRUE(
      Slurp(site / "search/issues-2.json").starts_with("[[\"HEADING\",\"n31.dat\",\"issues/n31-"));
  EXPECT_FALSE(fs::exists(site / "shelf-3.html"));
}

// Every file of a folder by its path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      tree[entry.path().lexically_relative(root).generic_string()] = Slurp(entry.path());
    }
  }
  return tree;
}

// Inputs read as pack and check read them: only a file's last bytes, pack's warnings, names
// chosen once all inputs are known, and names printed escaped.
TEST(Site, ReadsInputsAsTheOtherCommandsDo) {
  TempDir dir;
  const std::string page = MakePage(dir).string();
  const fs::path site = dir.Path() / "site";
  // A 70 MiB file ending in an issue is an issue; three names that once collided.
  const fs::path large = dir.Path() / "large.exe";
  {
    std::ofstream file(large, std::ios::binary);
    file.seekp(70 * 1024 * 1024);
    file << Slurp(MakeIssue(dir, "tail.dat", "the tail"));
  }
  const std::vector<std::string> names = {"A b.exe", "a-b.exe", "a-b-0eab47d9.dat"};
  std::vector<std::string> args = {"site", site.string(), large.string(), "--page", page};
  for (const std::string& name : names) args.push_back(MakeIssue(dir, name, name).string());
  auto run = Zintool(args);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Occurrences(Slurp(site / "index.html"), "class=\"issue\""), 4u);
  EXPECT_EQ(std::distance(fs::directory_iterator(site / "issues"), fs::directory_iterator()), 4);

  // A source folder whose article is a link out of it: pack's warning, and with --strict no
  // issue.
  const fs::path source = dir.Path() / "source";
  ASSERT_EQ(Zintool({"new", source.string()}).code, 0);
  WriteText(dir.Path() / "secret.txt", "the key\n");
  fs::remove(source / "articles/02.txt");
  fs::create_symlink(dir.Path() / "secret.txt", source / "articles/02.txt");
  run = Zintool({"site", (dir.Path() / "linked").string(), source.string(), "--page", page});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("02.txt: warning: it leads to"), std::string::npos) << run.err;
  run = Zintool(
      {"site", (dir.Path() / "strict").string(), source.string(), "--page", page, "--strict"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("not written: 1 input is not an issue"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "strict"));

  // A name with an escape sequence in it reaches the terminal as text.
  const fs::path red = dir.Path() / "\x1b[31mred.exe";
  WriteText(red, "not an issue");
  run = Zintool({"site", (dir.Path() / "red").string(), red.string(), "--page", page});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\\x1b[31mred.exe"), std::string::npos) << run.err;
}

// The shelf names each issue by its masthead, its file beneath, in the order given or sorted;
// the text edition and the page's title say the same.
TEST(Site, HeadsIssuesWithTheirMastheadsInTheOrderAsked) {
  TempDir dir;
  const std::string page = MakePage(dir).string();
  const std::string zebra = MakeIssue(dir, "a.exe", "", "ZEBRA \x82T\x82  ").string();
  const std::string apple = MakeIssue(dir, "b.exe", "", "APPLE <DAILY>").string();
  struct Case {
    const char* sort;
    std::vector<std::string> inputs;
    std::vector<std::string> headings;
  };
  for (const Case& c :
       std::vector<Case>{{"given", {zebra, apple}, {"ZEBRA éTé", "APPLE &lt;DAILY&gt;"}},
                         {"name", {apple, zebra}, {"ZEBRA éTé", "APPLE &lt;DAILY&gt;"}},
                         {"title", {zebra, apple}, {"APPLE &lt;DAILY&gt;", "ZEBRA éTé"}}}) {
    SCOPED_TRACE(c.sort);
    const fs::path site = dir.Path() / c.sort;
    std::vector<std::string> args = {"site", site.string(), "--page", page, "--sort", c.sort};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    const auto run = Zintool(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string shelf = Slurp(site / "index.html");
    size_t at = 0;
    for (const std::string& heading : c.headings) {
      at = shelf.find("\">" + heading + "</a></h2>\n<p class=\"file\">", at);
      EXPECT_NE(at, std::string::npos) << heading;
    }
  }
  for (const auto& entry : fs::directory_iterator(dir.Path() / "given/issues")) {
    const std::string text = Slurp(entry.path() / "text.html");
    if (entry.path().filename().string().starts_with("b-")) {
      EXPECT_NE(text.find("<title>APPLE &lt;DAILY&gt; — text edition — Issues</title>"),
                std::string::npos);
      EXPECT_NE(text.find("<h1>APPLE &lt;DAILY&gt;</h1>\n<p class=\"file\">b.exe</p>"),
                std::string::npos);
    }
  }
}

// The paths whose bytes differ between two folders, or that only one holds.
std::vector<std::string> Differing(const fs::path& a, const fs::path& b) {
  const auto left = Tree(a), right = Tree(b);
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : left) {
    const auto other = right.find(path);
    if (other == right.end() || other->second != bytes) paths.push_back(path);
  }
  for (const auto& [path, bytes] : right) {
    if (!left.contains(path)) paths.push_back(path);
  }
  return paths;
}

// An update writes what a fresh build of the same inputs writes, byte for byte, drawing only
// the issues that are new, whatever it takes over from the site it replaces (each step updates
// the last one's site); whatever the threads, the same bytes.
TEST(Site, UpdatesGiveAFreshBuildsBytes) {
  TempDir dir;
  const std::string page = MakePage(dir).string();
  const std::string one = MakeIssue(dir, "one.exe", "first").string();
  const std::string two = MakeIssue(dir, "two.exe", "second").string();
  const std::string three = MakeIssue(dir, "three.exe", "third").string();
  const fs::path changed = dir.Path() / "changing.exe";
  // The same data under other names: the folder another one, or the same one (the same safe
  // name), or the same one with a name the issue lists write alike ("\ufffd").
  const auto copy = [&](const std::string& from, const std::string& name) {
    fs::copy_file(from, dir.Path() / name);
    return (dir.Path() / name).string();
  };
  const std::string uno = copy(three, "uno.exe");
  const std::string spaced = copy(two, "a b.exe"), dashed = copy(two, "a-b.exe");
  const std::string control = copy(one, "x\x01.exe"), tab = copy(one, "x\t.exe");
  const auto build = [&](const fs::path& site, std::vector<std::string> inputs,
                         std::vector<std::string> more) {
    std::vector<std::string> args = {"site", site.string(), "--page", page};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), more.begin(), more.end());
    return Zintool(args);
  };
  const fs::path shelf = dir.Path() / "shelf", fresh = dir.Path() / "fresh";
  fs::copy_file(two, changed);
  ASSERT_EQ(build(shelf, {one, changed.string()}, {}).code, 0);
  // What a zintool whose text editions differ from this one's wrote: the first issue's text
  // edition otherwise, and the site's mark saying so.
  const auto older = [&] {
    const std::string index = Slurp(shelf / "search/issues-1.json");
    const size_t folder = index.find("\"issues/");
    const std::string text =
        index.substr(folder + 1, index.find('"', folder + 1) - folder - 1) + "text.html";
    const std::string before = Slurp(shelf / text), after = before + "<!-- older -->\n";
    std::string mark = Slurp(shelf / ".zintool");
    const std::string listed = files::ContentHash(before) + " " + std::to_string(before.size());
    ASSERT_NE(mark.find(listed + " " + text), std::string::npos);
    mark.replace(mark.find(listed), listed.size(),
                 files::ContentHash(after) + " " + std::to_string(after.size()));
    WriteText(shelf / text, after);
    WriteText(shelf / ".zintool", mark);
  };
  const std::vector<std::string> retitled = {"--title", "Other <Shelf>", "--lang", "de"};
  struct Step {
    const char* what;
    std::vector<std::string> inputs, options;
    const char* drawn;
    std::function<void()> before;
  };
  for (const Step& step : std::vector<Step>{
           {"one added", {one, changed.string(), three}, {}, "1 drawn", {}},
           {"one changed",
            {one, changed.string(), three},
            {},
            "1 drawn",
            [&] {
              fs::remove(changed);
              MakeIssue(dir, "changing.exe", "changed");
            }},
           {"one removed", {changed.string(), three}, {}, "0 drawn", {}},
           {"reordered", {three, changed.string()}, {}, "0 drawn", {}},
           {"renamed", {uno, changed.string()}, {}, "1 drawn", {}},
           {"named for the first time", {uno, spaced, control}, {}, "2 drawn", {}},
           {"renamed, the same safe name", {uno, dashed, control}, {}, "0 drawn", {}},
           {"renamed, listed alike", {uno, dashed, tab}, {}, "0 drawn", {}},
           {"sorted by name", {uno, dashed, tab}, {"--sort", "name"}, "0 drawn", {}},
           {"title and language changed", {uno, dashed, tab}, retitled, "0 drawn", {}},
           {"a text edition removed by hand",
            {uno, dashed, tab},
            retitled,
            "0 drawn",
            [&] {
              for (const auto& entry : fs::directory_iterator(shelf / "issues")) {
                if (entry.path().filename().string().starts_with("a-b-")) {
                  fs::remove(entry.path() / "text.html");
                }
              }
            }},
           {"after an older zintool", {uno, dashed, tab}, retitled, "0 drawn", older}}) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    std::vector<std::string> options = step.options;
    options.push_back("--update");
    const auto update = build(shelf, step.inputs, options);
    ASSERT_EQ(update.code, 0) << update.err;
    EXPECT_NE(update.out.find(step.drawn), std::string::npos) << update.out;
    fs::remove_all(fresh);
    ASSERT_EQ(build(fresh, step.inputs, step.options).code, 0);
    EXPECT_EQ(Differing(shelf, fresh), std::vector<std::string>());
  }
  // Threads change nothing.
  const fs::path alone = dir.Path() / "alone", four = dir.Path() / "four";
  ASSERT_EQ(build(alone, {one, two, three}, {"--jobs", "1"}).code, 0);
  ASSERT_EQ(build(four, {one, two, three}, {"--jobs", "4"}).code, 0);
  EXPECT_EQ(Differing(alone, four), std::vector<std::string>());

  // A shelf someone edited is theirs: refused, naming the file, and left as it is.
  WriteText(shelf / "shelf.css", "body { color: red }\n");
  const auto refused = build(shelf, {one}, {"--update"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("shelf.css was changed"), std::string::npos) << refused.err;
  EXPECT_EQ(Slurp(shelf / "shelf.css"), "body { color: red }\n");
}

TEST(Site, FillsTemplatesEscapingByDefault) {
  using shelf::Fill;
  using shelf::Language;
  EXPECT_EQ(Fill("<p title=\"@A@\">@B@ @A@</p>@@ a@b.c",
                 {{"A", "\"<x>\""}, {"B", shelf::Raw{"<b>"}}}, Language::kHtml),
            "<p title=\"&quot;&lt;x&gt;&quot;\"><b> &quot;&lt;x&gt;&quot;</p>@@ a@b.c");
  EXPECT_EQ(Fill("const a = '@A@';", {{"A", "it's </script>\n"}}, Language::kScript),
            "const a = 'it\\'s \\x3c/script>\\ufffd';");
  EXPECT_THROW(Fill("@MISSING@", {}, Language::kHtml), std::logic_error);
}

// A large part split by the third letter; an index taken back from its parts with its issues
// moved and some left out is the index of those issues in their new places.
TEST(Site, SplitsALargeIndexPartByTheThirdLetterAndTakesItBack) {
  // 40,000 words beginning with "ab", in 1,000 issues: past 256 KB.
  std::vector<shelf::IssueWords> issues(1000);
  for (uint32_t issue = 0; issue < issues.size(); ++issue) {
    for (int k = 0; k < 40; ++k) {
      shelf::AddUtf8(issues[issue], 1,
                     "ab" + std::string(1, static_cast<char>('a' + k % 3)) + "x" +
                         std::to_string(issue * 40 + k));
    }
    shelf::AddUtf8(issues[issue], 2 + static_cast<int>(issue % 3), "ab cd");
  }
  const auto parts = [](shelf::SearchIndex& index) {
    index.Finish();
    std::map<std::string, std::string> all;
    index.ForEachPart([&](const std::string& name, const std::string& text) { all[name] = text; });
    return all;
  };
  shelf::SearchIndex index;
  for (uint32_t issue = 0; issue < issues.size(); ++issue) index.Add(issue, issues[issue]);
  auto written = parts(index);
  ASSERT_TRUE(written.contains("ab.txt") && written.contains("aba.txt") &&
              written.contains("abc.txt"));
  EXPECT_TRUE(written["ab.txt"].starts_with("ab\t2")) << written["ab.txt"].substr(0, 20);
  EXPECT_TRUE(written["ab.txt"].ends_with("\n+abc\n"));
  EXPECT_LE(written["abb.txt"].size(), shelf::kMostPartBytes);
  EXPECT_EQ(written["cd.txt"].substr(0, 3), "cd\t");

  // The even issues in reverse order after a new one, the odd ones gone.
  std::vector<uint32_t> place(issues.size(), shelf::SearchIndex::kGone);
  shelf::SearchIndex moved, taken;
  shelf::IssueWords added;
  shelf::AddUtf8(added, 0, "abba cd zz");
  moved.Add(0, added);
  taken.Add(0, added);
  for (uint32_t issue = 0; issue < issues.size(); issue += 2) {
    place[issue] = 1 + (static_cast<uint32_t>(issues.size()) - 2 - issue) / 2;
    moved.Add(place[issue], issues[issue]);
  }
  for (const auto& [name, text] : written) EXPECT_TRUE(taken.Take(text, place)) << name;
  EXPECT_TRUE(parts(taken) == parts(moved));
  EXPECT_TRUE(taken.Holds(place[998], issues[998]));
  EXPECT_FALSE(taken.Holds(place[998], issues[996]));
  EXPECT_FALSE(taken.Take("ab\t0x\n", place)) << "a gap left open";
}

TEST(Site, EscapesTextAndCodesTheSearchIndex) {
  EXPECT_EQ(shelf::EscapeHtml("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // Bytes that are not UTF-8 and control characters cannot reach the page as they are.
  EXPECT_EQ(shelf::EscapeHtml("a\xFF\xC3(\x01é═"), "a\uFFFD\uFFFD(\uFFFDé═");
  EXPECT_EQ(shelf::EscapeHtml("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD") << "a surrogate";
  EXPECT_EQ(shelf::EscapeJson("\"\\\n\xFFé"), "\"\\\"\\\\\\ufffd\\ufffdé\"");
  // Gaps in base 32: a last digit 0..v, one that more follow w.._.
  EXPECT_EQ(shelf::EncodeDocuments({0, 1, 33, 33 + 1024}), "01x0xw0");
  std::vector<uint32_t> documents;
  EXPECT_TRUE(shelf::DecodeDocuments("01x0xw0", documents));
  EXPECT_EQ(documents, (std::vector<uint32_t>{0, 1, 33, 33 + 1024}));
  for (const char* wrong : {"0x", "01 ", "100", "____________0"}) {
    EXPECT_FALSE(shelf::DecodeDocuments(wrong, documents)) << wrong;
  }
}

}  // namespace
