#pragma once
// Where the data lie in the container: its last 145,577 bytes, counted back from the
// end of the file, hold the intro picture stream, the main-screen picture stream and the text
// region with the 32 text blocks, back to back.
#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view kContainerName = "zintal01.exe";
inline constexpr std::string_view kIntroPictureName = "zintal.a";
inline constexpr std::string_view kMainPictureName = "zintal2.a";

inline constexpr int32_t kIntroRegionBytes = 27904;
inline constexpr int32_t kMainRegionBytes = 18048;
inline constexpr int32_t kTextRegionBytes = 99625;
inline constexpr int32_t kTextDistance = kTextRegionBytes;                    // 99,625
inline constexpr int32_t kMainDistance = kTextDistance + kMainRegionBytes;    // 117,673
inline constexpr int32_t kIntroDistance = kMainDistance + kIntroRegionBytes;  // 145,577
inline constexpr int32_t kDataBytes = kIntroDistance;

inline constexpr int kBlockCount = 32;

// The lengths of the 32 text blocks; they add up to the text region.
inline constexpr std::array<uint16_t, kBlockCount> kBlockTable = {
    1651, 2558, 298,  566,  950,  3739, 5322, 2587, 2040,  1919,  745,
    1313, 2225, 4193, 1996, 4148, 3232, 4745, 2077, 13826, 12619, 2063,
    944,  1788, 1023, 2111, 2930, 4123, 6247, 1022, 3265,  1360};

constexpr int32_t SumOfBlockTable() {
  int32_t sum = 0;
  for (uint16_t length : kBlockTable) sum += length;
  return sum;
}
static_assert(SumOfBlockTable() == kTextRegionBytes);
