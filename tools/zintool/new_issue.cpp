/*
 * Writes the starter source folder for zintool new. It holds a contents text with the required
 * entries under four section headings and one short article per block that states its byte budget.
 * It also holds slots.txt with every block's budget, a README of the folder's rules, masthead
 * pictures in both palettes, and the palettes as GIMP files and swatch PNGs. Every file is staged
 * and the folder is committed only after all of them are written.
 */
#include "tools/zintool/new_issue.h"

#include <memory>
#include <ostream>

#include "authoring/issue_pictures.h"
#include "authoring/masthead_pictures.h"
#include "authoring/palette_files.h"
#include "authoring/text_lines.h"
#include "files/staged_folder.h"
#include "reader/contents_page.h"
#include "tools/reading/findings.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Four headings of eight entries hold at most 32 entries, so kRequiredEntries must stay at most 32
// or the heading lookup runs past the table.
constexpr const char* kSections[] = {"FIRST SECTION", "SECOND SECTION", "THIRD SECTION",
                                     "FOURTH SECTION"};
constexpr int kEntriesPerSection = 8;

// Gives two-digit article numbers: 7 gives "07", while 12 stays "12".
std::string Two(int n) {
  std::string digits = std::to_string(n);
  if (n < 10) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

std::string NewContents(const std::string& title) {
  std::string text = title + "  -  ISSUE 1\n";
  for (int n = 1; n <= kRequiredEntries; ++n) {
    // A heading opens before entries 1, 9, 17 and 25. Entry lines begin with spaces, which marks
    // them as entries; the title and heading lines don't.
    if ((n - 1) % kEntriesPerSection == 0) {
      text += std::string("\n") + kSections[(n - 1) / kEntriesPerSection] + "\n";
    }
    text += "    Article " + Two(n) + " ........................ title\n";
  }
  return text;
}

std::string NewArticle(int n) {
  // The text states its own block's budget, kBlockTable[n], and kLineColumns, so the hints follow
  // the block table.
  return "ARTICLE " + Two(n) +
         "\n"
         "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90"
         "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\n"
         "\n"
         "Your text goes here: at most " +
         std::to_string(kBlockTable[n]) +
         "\n"
         "bytes (see slots.txt), at most " +
         std::to_string(authoring::kLineColumns) +
         "\n"
         "characters a line. A line [page]\n"
         "alone starts a new screen page.\n";
}

std::string SlotsText() {
  std::string text =
      "# Each text's budget in bytes, as the reader's block table fixes it. A line costs its\n"
      "# characters and two bytes for its end; pack fills what is left with spaces.\n";
  for (int n = 0; n < kBlockCount; ++n) {
    std::string file = BlockFile(n);
    // Each name is padded to 18 columns so the budgets line up: "contents.txt" gets six spaces and
    // "articles/01.txt" gets three.
    file.resize(18, ' ');
    text += file + std::to_string(kBlockTable[n]) + "\n";
  }
  return text;
}

std::string RulesText() {
  return "An issue of the reader: pack this folder with\n"
         "\n"
         "    zintool pack FOLDER -o mine.exe\n"
         "\n"
         "contents.txt   the contents: exactly 31 entries, each a line that begins\n"
         "               with a space; other lines are headings. 20 lines a page.\n"
         "articles/NN.txt  the 31 articles, in entry order. Two columns of 20 lines\n"
         "               a screen page; keep lines to " +
         std::to_string(authoring::kLineColumns) +
         " characters so the columns\n"
         "               keep a margin (check warns past it, pack --wrap flows\n"
         "               paragraphs to it). A line [page] alone starts a new screen\n"
         "               page (write \\[page] for the text itself). A tab moves to\n"
         "               the next multiple of 8 columns.\n"
         "slots.txt      each text's budget in bytes (a line costs its characters\n"
         "               and 2); pack fills the rest with spaces that show nothing.\n"
         "intro.png      640x480, the 16 colours of the intro palette.\n"
         "main.png       640x480, the 16 colours of the main palette; rows 100 to\n"
         "               439 are the plain text area and must be colour 2 throughout.\n"
         "\n"
         "Texts are UTF-8 in the characters of code page 437; zintool check names\n"
         "every character it lacks, and pack --ascii writes quotes, dashes and\n"
         "ellipses the plain way.\n"
         "\n"
         "Pictures may be indexed, RGB or RGBA (opaque); every pixel must be one of\n"
         "the palette's colours. intro.gpl and main.gpl are the palettes for GIMP,\n"
         "Inkscape or Krita, intro-palette.png and main-palette.png the same as\n"
         "swatches. Any other picture converts with\n"
         "\n"
         "    zintool picture photo.png -o intro.png --palette intro --fit\n"
         "    zintool picture drawing.png -o main.png --palette main\n"
         "\n"
         "(--dither ordered or diffusion for smooth gradients, if the stream still\n"
         "fits: check says how many bytes each picture takes).\n";
}

int NewIssue(const NewOptions& options, std::ostream& out, std::ostream&) {
  const fs::path& folder = options.folder;
  const std::string& title = options.title;
  // The masthead is built once from title and date and drawn into both pictures.
  const authoring::Masthead masthead = authoring::MastheadFrom(title, options.date);
  // No inputs are passed here, unlike extract. --force allows replacing a folder zintool wrote
  // that nobody changed since.
  files::StagedFolder staged(folder, files::FolderKind::kSource, options.force);
  const auto write = [&](const std::string& name, const std::string& text) {
    staged.Write(name, text);
  };
  std::error_code error;
  // articles/ is created before the article blocks are written into it.
  fs::create_directory(staged.Path() / "articles", error);
  if (error) throw files::FileError(folder, "create articles/", error.message());
  write(BlockFile(0), NewContents(title));
  for (int n = 1; n < kBlockCount; ++n) write(BlockFile(n), NewArticle(n));
  write("slots.txt", SlotsText());
  write("README.txt", RulesText());
  staged.WriteWith("intro.png", [&](const fs::path& at) {
    authoring::WritePicturePng(at, authoring::DrawIntro(masthead), introPalette);
  });
  staged.WriteWith("main.png", [&](const fs::path& at) {
    authoring::WritePicturePng(at, authoring::DrawMain(masthead), mainPalette);
  });
  write("intro.gpl", authoring::GimpPalette(introPalette, "zintal intro"));
  write("main.gpl", authoring::GimpPalette(mainPalette, "zintal main screen"));
  staged.WriteWith("intro-palette.png",
                   [&](const fs::path& at) { authoring::WriteSwatchPng(at, introPalette); });
  staged.WriteWith("main-palette.png",
                   [&](const fs::path& at) { authoring::WriteSwatchPng(at, mainPalette); });
  // The folder is committed only after every file has been staged.
  staged.Commit();
  out << "wrote " << files::Shown(folder)
      << ": contents.txt, articles/01.txt..31.txt, slots.txt, README.txt, intro.png, main.png, "
         "intro.gpl, main.gpl, intro-palette.png, main-palette.png\n";
  return 0;
}

void RegisterNew(CLI::App& app, const Streams& io, Chosen& chosen) {
  auto options = std::make_shared<NewOptions>();
  auto* command =
      app.add_subcommand("new", "Write a source folder for a new issue that packs as it stands");
  command->add_option("folder", options->folder, "the folder to write")->required();
  command->add_flag("--force", options->force,
                    "replace a folder zintool wrote that nobody changed since");
  // capture_default_str makes --help show the title's default value.
  command
      ->add_option("--title", options->title,
                   "the masthead on both pictures, in the reader's own letters")
      ->capture_default_str();
  // --date is optional; MastheadFrom receives whatever was given, empty or not.
  command->add_option("--date", options->date, "a date under the masthead, e.g. \"MAY 1994\"");
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return NewIssue(*options, io.out, io.err); };
  });
}

}  // namespace tools
