/*
 * Turns one issue's data into its shelf files: Entry lists it, RenderText makes its search words
 * and text edition, RenderPictures its three PNGs. Each function splits the data itself, so each
 * can be called alone on the same bytes. Pictures are made from the decoded planes as palette
 * indices, mapped through the 16 full-level colours of the matching palette.
 */
#include "tools/shelf/issue_files.h"

#include "authoring/container_image.h"
#include "authoring/issue_pictures.h"
#include "authoring/picture_encoder.h"
#include "image/png.h"
#include "platform/machine.h"
#include "screen/palette.h"

namespace shelf {

namespace {

constexpr int kCoverScale = 4;  // the cover: the intro at a quarter of its width and height
constexpr size_t kOpeningLines = 3;
using platform::kScreenHeight;
using platform::kScreenWidth;

// Entry i is the colour that index i shows at full level.
std::vector<uint32_t> Colours(const PaletteTable& palette) {
  std::vector<uint32_t> colours(16);
  for (int i = 0; i < 16; ++i)
    colours[static_cast<size_t>(i)] = authoring::FullLevelPixel(palette, i);
  return colours;
}

// Each block of 4x4 pixels as their mean colour.
std::vector<uint8_t> CoverPng(const std::vector<uint8_t>& indices,
                              const std::vector<uint32_t>& colours, const std::string& named) {
  constexpr int kWidth = kScreenWidth / kCoverScale, kHeight = kScreenHeight / kCoverScale;
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int dy = 0; dy < kCoverScale; ++dy) {
        for (int dx = 0; dx < kCoverScale; ++dx) {
          const uint32_t c =
              colours[indices[(y * kCoverScale + dy) * kScreenWidth + x * kCoverScale + dx]];
          r += (c >> 16) & 0xFF;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      }
      // Each channel is the rounded mean of 16 pixels: eight at 0 and eight at 255 sum to 2040,
      // and (2040 + 8) / 16 gives 128.
      constexpr uint32_t n = kCoverScale * kCoverScale;
      pixels[y * kWidth + x] =
          0xFF000000 | (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
    }
  }
  // The name built from `named` labels the image, so a failure names the folder and the file.
  return image::EncodeRgbPng(kWidth, kHeight, pixels, named + "cover.png");
}

}  // namespace

ShelfEntry Entry(std::span<const uint8_t> data, const std::string& file) {
  const IssueData issue = SplitContainer(data);
  const std::vector<ShownLine> contents = ShownLines(issue.blocks[0], 0);
  ShelfEntry entry;
  entry.file = file;
  entry.name = Masthead(contents);
  // Contents without a masthead fall back to the file name, so no entry goes unnamed.
  if (entry.name.empty()) entry.name = file;
  for (const ShownLine& line : contents) {
    // The opening takes the first three non-blank contents lines.
    if (entry.opening.size() == kOpeningLines) break;
    if (!line.text.empty()) entry.opening.push_back(line.text);
  }
  entry.titles = ArticleTitles(contents);
  return entry;
}

IssueText RenderText(std::span<const uint8_t> data, const ShelfEntry& entry, const PageText& page) {
  const IssueData issue = SplitContainer(data);
  std::array<std::vector<ShownLine>, kBlockCount> blocks;
  IssueText text;
  // The file name joins the words of block 0, alongside the contents.
  AddUtf8(text.words, 0, entry.file);
  for (int n = 0; n < kBlockCount; ++n) {
    blocks[static_cast<size_t>(n)] = ShownLines(issue.blocks[static_cast<size_t>(n)], n);
    // The words come from the block's raw bytes, while the text edition uses the shown lines.
    AddCodePage437(text.words, n, issue.blocks[static_cast<size_t>(n)]);
  }
  text.textEdition = TextEdition(page, entry, blocks);
  return text;
}

IssuePictures RenderPictures(std::span<const uint8_t> data, const std::string& named) {
  // Static, so the colour tables are made on the first call only and shared by later ones.
  static const std::vector<uint32_t> introColours = Colours(introPalette),
                                     mainColours = Colours(mainPalette);
  const IssueData issue = SplitContainer(data);
  IssuePictures pictures;
  PlaneSet planes{};
  DecodeToPlanes(issue.introStream, planes);  // checked before
  const std::vector<uint8_t> intro = authoring::PictureIndices(planes);
  pictures.cover = CoverPng(intro, introColours, named);
  pictures.intro = image::EncodeIndexedPng(kScreenWidth, kScreenHeight, intro, introColours,
                                           named + "intro.png");
  DecodeToPlanes(issue.mainStream, planes);
  pictures.main =
      image::EncodeIndexedPng(kScreenWidth, kScreenHeight, authoring::PictureIndices(planes),
                              mainColours, named + "main.png");
  return pictures;
}

}  // namespace shelf
