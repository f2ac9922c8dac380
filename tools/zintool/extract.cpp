/*
 * Implements zintool extract. It reads a container's data and refuses when either picture stream
 * fails to decode. Otherwise it stages contents.txt, the article texts and both pictures as PNGs
 * in one folder, committed at the end. RegisterExtract binds the options; when CLI11 parses the
 * command, it stores a closure in `chosen` that runs Extract afterwards.
 */
#include "tools/zintool/extract.h"

#include <memory>
#include <ostream>

#include "authoring/block_padding.h"
#include "authoring/issue_pictures.h"
#include "authoring/picture_encoder.h"
#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "files/staged_folder.h"
#include "tools/reading/data_findings.h"
#include "tools/reading/issue_file.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// The text an author would edit: without padding when pack gives the same bytes back from it,
// else exactly as stored.
std::string AuthorText(const std::string& block, int n) {
  const std::string text = authoring::DecodeText(block, n);
  const std::string trimmed = authoring::WithoutPadding(text);
  const authoring::EncodedText encoded = authoring::EncodeText(trimmed, n);
  std::string problem;
  // This is the same round trip as pack. The trimmed text is used only when re-encoding and
  // padding it gives back the stored block byte for byte; an encoding error or a failed pad keeps
  // the stored text.
  if (encoded.HasErrors()) return text;
  const auto padded = authoring::PadBlock(encoded.bytes, n, kBlockTable[n], problem);
  return padded && *padded == block ? trimmed : text;
}

}  // namespace

int Extract(const ExtractOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path& container = options.container;
  const fs::path& folder = options.folder;
  const IssueData issue = ReadIssue(container);
  PlaneSet intro{}, main{};
  if (!DecodeToPlanes(issue.introStream, intro) || !DecodeToPlanes(issue.mainStream, main)) {
    Inspect(issue, container.string()).Print(err);
    err << "zintool: " << files::Shown(folder) << ": not written: a picture's stream in "
        << files::Shown(container) << " is malformed\n";
    return 1;
  }
  // The container is passed as the folder's input. With --force, a folder zintool wrote earlier
  // and nobody changed may be replaced.
  files::StagedFolder staged(folder, files::FolderKind::kSource, options.force, {container});
  std::error_code error;
  fs::create_directory(staged.Path() / "articles", error);
  if (error) throw files::FileError(folder, "create articles/", error.message());
  for (int n = 0; n < kBlockCount; ++n) staged.Write(BlockFile(n), AuthorText(issue.blocks[n], n));
  staged.WriteWith("intro.png", [&](const fs::path& at) {
    authoring::WritePicturePng(at, intro, introPalette);
  });
  staged.WriteWith("main.png",
                   [&](const fs::path& at) { authoring::WritePicturePng(at, main, mainPalette); });
  staged.Commit();
  out << "wrote " << files::Shown(folder)
      << ": contents.txt, articles/01.txt..31.txt, intro.png, main.png\n";
  return 0;
}

void RegisterExtract(CLI::App& app, const Streams& io, Chosen& chosen) {
  // Both closures copy this shared_ptr, so the fields CLI11 writes into outlive this function.
  auto options = std::make_shared<ExtractOptions>();
  auto* command = app.add_subcommand("extract", "Write a container's pictures and texts");
  command->add_option("container", options->container)->required();
  command->add_option("-o,--output", options->folder, "the folder to write")->required();
  command->add_flag("--force", options->force,
                    "replace a folder zintool wrote that nobody changed since");
  // Parsing only chooses the command; Extract runs after parsing, so its exceptions reach
  // RunZintool's handlers.
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return Extract(*options, io.out, io.err); };
  });
}

}  // namespace tools
