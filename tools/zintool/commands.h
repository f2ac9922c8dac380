#pragma once
// The authoring tool's commands. Each returns the process exit code; problems go to `err` (to
// `out` for check, whose report they are), one line each, naming the file, what was being done
// and why. A failure that ends a command is thrown as a ToolError or files::FileError.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "authoring/container_image.h"
#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

// The most the tool reads of one file: an issue is a few hundred KB, a text a few KB.
inline constexpr size_t kMostContainerBytes = 64 * files::kMiB;
inline constexpr size_t kMostTextBytes = 16 * files::kMiB;
// The most of an encoded text kept for check's report: more than any block can be.
inline constexpr size_t kMostKeptTextBytes = 64 * 1024;

// Problems found, each one line ready to print: "WHERE: error: WHAT" or "WHERE: warning: WHAT".
struct Findings {
  std::vector<std::string> errors, warnings;
  // A file's problems past the first 100 are counted, not listed: one line each says how many.
  std::vector<std::string> unlisted;
  size_t unlistedErrors = 0, unlistedWarnings = 0;
  bool HasErrors() const { return !errors.empty() || unlistedErrors > 0; }
  std::vector<std::string> notes;  // what was done for the author: "WHERE: note: WHAT"
  void Print(std::ostream& to) const;
  // "2 errors, 1 warning"
  std::string Summary() const;
};

struct SourceIssue {
  IssueData data;
  Findings findings;
  std::vector<size_t> textSizes;  // the encoded blocks' sizes before padding, for the report
  // The encoded blocks themselves for the report's page counts, each kept only while it is no
  // larger than a block can be (so the memory stays bounded whatever the files hold).
  std::vector<std::string> texts;
};

struct SourceOptions {
  fs::path intro, main;  // the pictures, if not the folder's intro.png and main.png
  bool wrap = false;     // reflow the articles' plain paragraphs to 39 columns
  bool ascii = false;    // write “ ” ‘ ’ — – … as " ' -- - ...
};

// Reads a source folder: contents.txt, articles/01.txt..31.txt, intro.png, main.png. Every
// problem of every file is in the findings; the data are whole only when there is no error.
SourceIssue LoadSource(const fs::path& folder, const SourceOptions& options = {});

// The problems of an issue's data as the reader would meet them: errors where it can't be read
// as an issue (a picture stream that does not decode to exactly four planes, a contents block
// without 31 entries), warnings for what it reads oddly. `name` prefixes each line.
Findings Inspect(const IssueData& issue, const std::string& name);

struct PackOptions {
  fs::path source, output, reader;
  SourceOptions from;
};
int Pack(const PackOptions& options, std::ostream& out, std::ostream& err);
int Check(const fs::path& path, bool strict, bool ascii, std::ostream& out, std::ostream& err);
int Extract(const fs::path& container, const fs::path& folder, bool force, std::ostream& out,
            std::ostream& err);
// A new issue's folder; its pictures carry `title` (and `date`) in the reader's glyphs.
int NewIssue(const fs::path& folder, bool force, const std::string& title, const std::string& date,
             std::ostream& out, std::ostream& err);
struct PictureOptions {
  fs::path input, output;
  std::string palette = "intro";  // intro or main
  std::string dither = "none";    // none, ordered or diffusion (with exact)
  bool fit = false;               // scale any size to 640x480
  bool exact = false;             // colour by colour, and fail when the region can't hold it
};
// Any PNG to a picture in one of the issue's palettes that fits its region: exit 0 only with a
// picture pack takes.
int Picture(const PictureOptions& options, std::ostream& out, std::ostream& err);
// Runs at most `frameLimit` frames; a run stopped there fails, saying so.
int Preview(const fs::path& container, const std::string& script, const fs::path& folder,
            const std::vector<uint64_t>& frames, bool mouse, std::ostream& out, std::ostream& err,
            uint64_t frameLimit = 5'000'000);
int Graft(const fs::path& old, const fs::path& output, const fs::path& reader, bool force,
          std::ostream& out, std::ostream& err);

// The exit status of a command line the tool can't take.
inline constexpr int kUsageExit = 2;

// The command line as the zintool program runs it; returns the exit code.
int RunZintool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The native reader: beside the running tool (an install) or one folder up (the build tree).
fs::path DefaultReader();
// The reader's bytes; throws unless the file is our reader executable.
std::vector<uint8_t> ReadReader(const fs::path& path);

// The name of block n's file in a source folder: contents.txt, articles/NN.txt.
std::string BlockFile(int n);

}  // namespace tools
