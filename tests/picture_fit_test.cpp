// zintool picture fits any picture to its region: the test pictures (tests/pictures, made by
// bench/picture_corpus.sh) each convert and pack in both palettes, colour by colour a picture
// that can't fit is refused, and any shape up to 24 megapixels is taken.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "authoring/issue_pictures.h"
#include "authoring/picture_fit.h"
#include "container/layout.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::Zintool;

const fs::path kPictures = fs::path(ZINTAL_SOURCE_DIR) / "tests" / "pictures";

// `zintool new` into dir/NAME.
fs::path NewFolder(const TempDir& dir, const std::string& name) {
  const fs::path folder = dir.Path() / name;
  const auto made = Zintool({"new", folder.string()});
  EXPECT_EQ(made.code, 0) << made.err;
  return folder;
}

// The fit counts a stream's bytes without making it: the count must be the encoder's, for
// runs of every length (past 255, and the escape value 65h, which is always a run).
TEST(PictureFit, CountsTheBytesAsTheEncoderCodesThem) {
  std::mt19937 random(5);
  for (int n = 0; n < 20; ++n) {
    std::vector<uint8_t> indices(640 * 480);
    // Stretches of one colour of random length, and some pixels of noise.
    for (size_t at = 0; at < indices.size();) {
      const size_t length = std::min<size_t>(indices.size() - at, 1 + random() % (n * 400 + 8));
      const uint8_t colour = static_cast<uint8_t>(random() % 16);
      for (size_t i = 0; i < length; ++i) indices[at + i] = random() % 50 ? colour : random() % 16;
      at += length;
    }
    if (n == 0) {  // bytes of 65h in plane 0: 0110 0101, colour 1 where set
      for (size_t at = 0; at < 640; ++at) indices[at] = (0x65 >> (7 - at % 8)) & 1;
    }
    EXPECT_EQ(authoring::StreamBytes(indices),
              EncodePicture(authoring::PlanesFromIndices(indices)).size())
        << n;
  }
}

// Unoptimised and sanitized, a fit takes half a minute: there two pictures stand for all.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kTestPictures[] = {"plasma", "screenshot"};
#else
constexpr const char* kTestPictures[] = {"plasma",          "gradient_noise", "portrait",
                                         "text_on_picture", "screenshot",     "drawing"};
#endif

TEST(PictureFit, EveryTestPictureConvertsAndPacks) {
  TempDir dir;
  const std::string reader = testing_support::MakeReader(dir).string();
  for (const char* name : kTestPictures) {
    SCOPED_TRACE(name);
    const fs::path folder = NewFolder(dir, name);
    const std::string input = (kPictures / (std::string(name) + ".png")).string();
    for (const char* palette : {"intro", "main"}) {
      const auto run =
          Zintool({"picture", input, "-o", (folder / (std::string(palette) + ".png")).string(),
                   "--palette", palette, "--fit"});
      EXPECT_EQ(run.code, 0) << palette << ": " << run.err;
      EXPECT_NE(run.out.find("  fits: "), std::string::npos) << run.out;
    }
    const auto packed = Zintool(
        {"pack", folder.string(), "-o", (dir.Path() / "i.exe").string(), "--reader", reader});
    EXPECT_EQ(packed.code, 0) << packed.err;
  }
}

TEST(PictureFit, ExactRefusesWhatCantFitAndWritesNothing) {
  TempDir dir;
  const fs::path out = dir.Path() / "intro.png";
  const auto run = Zintool({"picture", (kPictures / "plasma.png").string(), "-o", out.string(),
                            "--palette", "intro", "--fit", "--exact"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("plasma.png: needs 46,430 bytes; the intro's region holds 27,904"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(out));
  // The same picture fitted: the bytes it takes and what it lost, in plain words.
  const auto fitted = Zintool({"picture", (kPictures / "plasma.png").string(), "-o", out.string(),
                               "--palette", "intro", "--fit"});
  EXPECT_EQ(fitted.code, 0) << fitted.err;
  EXPECT_NE(fitted.out.find(" of 27,904 bytes; mean \xCE\x94"
                            "E "),
            std::string::npos)
      << fitted.out;
  EXPECT_LE(EncodePicture(authoring::PlanesFromPng(out, introPalette, false)).size(),
            static_cast<size_t>(kIntroRegionBytes));
}

// 10000x2000 is 20 megapixels: within the cap whatever the shape. Past the cap a picture is
// called too large, with its size; a file cut short is called broken.
TEST(PictureFit, AnyShapeUpTo24MegapixelsAndTheRestNamed) {
  TempDir dir;
  const auto write = [&](const char* name, uint32_t width, uint32_t height) {
    const std::string row = std::string(1, '\0') + std::string(width, '\x01');
    const std::string palette = {'\0', '\0', '\0', '\x60', '\x80', '\x40'};
    std::ofstream(dir.Path() / name, std::ios::binary)
        << testing_support::PngFile(width, height, 8, 3, palette, [&](uint32_t) { return row; });
    return (dir.Path() / name).string();
  };
  const std::string wide = write("wide.png", 10000, 2000);
  const fs::path out = dir.Path() / "out.png";
  const auto taken = Zintool({"picture", wide, "-o", out.string(), "--palette", "main", "--fit"});
  EXPECT_EQ(taken.code, 0) << taken.err;
  EXPECT_NE(taken.out.find("(scaled from 10000x2000)"), std::string::npos) << taken.out;
  const auto tall = Zintool({"picture", write("tall.png", 1000, 26000), "-o", out.string(),
                             "--palette", "main", "--fit"});
  EXPECT_EQ(tall.code, 1);
  EXPECT_NE(tall.err.find("the picture is too large: 1000x26000, more than the 24 megapixels"),
            std::string::npos)
      << tall.err;
  std::string cut = testing_support::Slurp(wide);
  cut.resize(cut.size() / 2);
  std::ofstream(dir.Path() / "cut.png", std::ios::binary) << cut;
  const auto broken = Zintool({"picture", (dir.Path() / "cut.png").string(), "-o", out.string(),
                               "--palette", "main", "--fit"});
  EXPECT_EQ(broken.code, 1);
  EXPECT_NE(broken.err.find("the PNG file is broken ("), std::string::npos) << broken.err;
}

}  // namespace
