// zintool site through its command line: the folder it writes, and the table of bad inputs and
// targets it refuses without writing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "files/output_guard.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"
#include "tools/zintool/site_pages.h"
#include "tools/zintool/site_search.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Slurp;
using testing_support::TempDir;
using testing_support::Zintool;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The reader page as scripts/web.sh leaves it, in small: the built-in issue's data is not copied.
fs::path MakePage(const TempDir& dir) {
  const fs::path page = dir.Path() / "page";
  Write(page / "index.html", "<!doctype html><title>reader</title>");
  Write(page / "zintal.wasm", "wasm");
  Write(page / "icons/icon-192.png", "png");
  Write(page / "zintal01.dat", "issue");
  return page;
}

// An issue's data file; `article3` replaces article 3's text (code page 437).
fs::path MakeIssue(const TempDir& dir, const std::string& name, const std::string& article3 = {}) {
  IssueData issue = testing_support::DefaultIssue();
  if (!article3.empty()) testing_support::SetBlock(issue, 3, article3);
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
    EXPECT_TRUE(name.starts_with("mag-")) << name;
    EXPECT_EQ(fs::file_size(site / "issues" / name / (name + ".dat")), kDataBytes);
    for (const char* file : {"cover.png", "intro.png", "main.png", "text.html"}) {
      EXPECT_TRUE(fs::is_regular_file(site / "issues" / name / file)) << name << "/" << file;
    }
    EXPECT_NE(
        shelf.find("reader/index.html?issue=../issues/" + name + "/" + name + ".dat#article=31"),
        std::string::npos);
  }
  EXPECT_TRUE(fs::is_regular_file(site / "reader/icons/icon-192.png"));
  // Installable under its own title; the page's icon here is no PNG, so it is left out.
  const std::string manifest = Slurp(site / "manifest.webmanifest");
  EXPECT_NE(manifest.find("\"name\": \"Old <mags>\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"icons\": []"), std::string::npos) << manifest;
  EXPECT_NE(shelf.find("<link rel=\"manifest\" href=\"manifest.webmanifest\">"), std::string::npos);
  EXPECT_FALSE(fs::exists(site / "reader/zintal01.dat"));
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
  Write(notes, "not an issue\n");
  const fs::path theirs = dir.Path() / "theirs", ours = dir.Path() / "ours";
  Write(theirs / "keep.txt", "mine");
  ASSERT_EQ(Zintool({"site", ours.string(), issue, "--page", page}).code, 0);
  Write(dir.Path() / "inside/zintal02.exe", Slurp(issue));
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
       "nowhere.exe: can't",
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
      {"the current folder", {".", issue}, 1, "it is the current folder or one of the folders it lies in", 0},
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
  EXPECT_TRUE(fs::is_regular_file(ours / "issues/zintal01/zintal01.dat"));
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
  EXPECT_TRUE(Slurp(site / "search/issues-2.json").starts_with("[[\"n31.dat\",\"issues/n31/\",\""));
  EXPECT_FALSE(fs::exists(site / "shelf-3.html"));
}

TEST(Site, EscapesTextAndCodesTheSearchIndex) {
  EXPECT_EQ(tools::EscapeHtml("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // Bytes that are not UTF-8 and control characters cannot reach the page as they are.
  EXPECT_EQ(tools::EscapeHtml("a\xFF\xC3(\x01é═"), "a\uFFFD\uFFFD(\uFFFDé═");
  EXPECT_EQ(tools::EscapeHtml("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD") << "a surrogate";
  EXPECT_EQ(tools::EscapeJson("\"\\\n\xFFé"), "\"\\\"\\\\\\ufffd\\ufffdé\"");
  // Gaps in base 32: a last digit 0..v, one that more follow w.._.
  EXPECT_EQ(tools::EncodeDocuments({0, 1, 33, 33 + 1024}), "01x0xw0");
}

}  // namespace
