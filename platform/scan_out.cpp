#include "platform/scan_out.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// The usual arrow, hot spot at the top-left: '#' is cleared to colour 0 (the outline), 'o' is
// colour 15 (the body), blanks leave the screen as it is, as the driver's screen and cursor
// masks would treat a 16-colour pixel.
constexpr const char* kPointer[] = {
    "##",       "#o#",       "#oo#",       "#ooo#",       "#oooo#",  "#ooooo#",
    "#oooooo#", "#ooooooo#", "#oooooooo#", "#ooooo#####", "#oo#oo#", "#o# #oo#",
    "##  #oo#", "     #oo#", "     #oo#",  "      ####",
};
constexpr int kPointerRows = sizeof kPointer / sizeof kPointer[0];

// A plane byte's share of four pair bytes: pair k (pixels 2k and 2k + 1, leftmost first) gets
// the left pixel's bit in bit 0 and the right pixel's bit in bit 4 of byte k.
constexpr std::array<uint32_t, 256> MakePairBits() {
  std::array<uint32_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const uint32_t left = (value >> (7 - 2 * k)) & 1;
      const uint32_t right = (value >> (6 - 2 * k)) & 1;
      bits |= (left | right << 4) << (8 * k);
    }
    table[value] = bits;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kPairBits = MakePairBits();

// The 16 colours split into their bytes: blue, green, red, alpha tables of 16 entries each.
using Channels = std::array<std::array<uint8_t, 16>, 4>;

#if defined(__x86_64__)
// Sixteen pair bytes (32 pixels) at a time: each nibble picks its colour's bytes with a shuffle.
__attribute__((target("ssse3"))) void RemapSsse3(const uint8_t* pairs, size_t count,
                                                 const std::array<uint32_t, 16>& colours,
                                                 const Channels& channels, uint32_t* out) {
  const auto table = [&channels](int c) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(channels[c].data()));
  };
  const __m128i blue = table(0), green = table(1), red = table(2), alpha = table(3);
  const __m128i low = _mm_set1_epi8(0x0F);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + i));
    const __m128i left = _mm_and_si128(packed, low);
    const __m128i right = _mm_and_si128(_mm_srli_epi16(packed, 4), low);
    // 32 indices in screen order: left, right, left, right, ...
    const __m128i first = _mm_unpacklo_epi8(left, right);
    const __m128i second = _mm_unpackhi_epi8(left, right);
    for (const __m128i& indices : {first, second}) {
      const __m128i b = _mm_shuffle_epi8(blue, indices);
      const __m128i g = _mm_shuffle_epi8(green, indices);
      const __m128i r = _mm_shuffle_epi8(red, indices);
      const __m128i a = _mm_shuffle_epi8(alpha, indices);
      const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
      const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bgLow, raLow));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bgLow, raLow));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(bgHigh, raHigh));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(bgHigh, raHigh));
      out += 16;
    }
  }
  for (; i < count; ++i) {
    *out++ = colours[pairs[i] & 0x0F];
    *out++ = colours[pairs[i] >> 4];
  }
}

// The same with 32 pair bytes (64 pixels) at a time.
__attribute__((target("avx2"))) void RemapAvx2(const uint8_t* pairs, size_t count,
                                               const std::array<uint32_t, 16>& colours,
                                               const Channels& channels, uint32_t* out) {
  __m256i tables[4];
  for (int c = 0; c < 4; ++c) {
    tables[c] = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(channels[c].data())));
  }
  const __m256i blue = tables[0], green = tables[1], red = tables[2], alpha = tables[3];
  const __m256i low = _mm256_set1_epi8(0x0F);
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    // Lane by lane: 16 pair bytes in each 128-bit lane, as the SSSE3 version does them.
    const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + i));
    const __m256i left = _mm256_and_si256(packed, low);
    const __m256i right = _mm256_and_si256(_mm256_srli_epi16(packed, 4), low);
    const __m256i first =
        _mm256_unpacklo_epi8(left, right);  // lane 0: pixels 0..15, lane 1: 32..47
    const __m256i second = _mm256_unpackhi_epi8(left, right);  // lane 0: 16..31, lane 1: 48..63
    uint32_t* outs[2][2] = {{out, out + 32}, {out + 16, out + 48}};
    int which = 0;
    for (const __m256i& indices : {first, second}) {
      const __m256i b = _mm256_shuffle_epi8(blue, indices);
      const __m256i g = _mm256_shuffle_epi8(green, indices);
      const __m256i r = _mm256_shuffle_epi8(red, indices);
      const __m256i a = _mm256_shuffle_epi8(alpha, indices);
      const __m256i bgLow = _mm256_unpacklo_epi8(b, g), bgHigh = _mm256_unpackhi_epi8(b, g);
      const __m256i raLow = _mm256_unpacklo_epi8(r, a), raHigh = _mm256_unpackhi_epi8(r, a);
      const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow);    // pixels 0..3 | 32..35
      const __m256i p1 = _mm256_unpackhi_epi16(bgLow, raLow);    // 4..7 | 36..39
      const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh);  // 8..11 | 40..43
      const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);  // 12..15 | 44..47
      uint32_t* lane0 = outs[which][0];
      uint32_t* lane1 = outs[which][1];
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane0),
                          _mm256_permute2x128_si256(p0, p1, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane0 + 8),
                          _mm256_permute2x128_si256(p2, p3, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane1),
                          _mm256_permute2x128_si256(p0, p1, 0x31));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane1 + 8),
                          _mm256_permute2x128_si256(p2, p3, 0x31));
      ++which;
    }
    out += 64;
  }
  if (i < count) RemapSsse3(pairs + i, count - i, colours, channels, out);
}

// Per plane p and nibble n of its byte, the two pairs the nibble's bits make, at bit p: its two
// high bits (left pixel in bit p, right in bit 4 + p) and its two low.
struct alignas(16) NibblePairs {
  uint8_t highTwo[4][16];
  uint8_t lowTwo[4][16];
};
constexpr NibblePairs MakeNibblePairs() {
  NibblePairs table{};
  for (int plane = 0; plane < 4; ++plane) {
    for (int n = 0; n < 16; ++n) {
      table.highTwo[plane][n] = static_cast<uint8_t>(((n >> 3 & 1) | (n >> 2 & 1) << 4) << plane);
      table.lowTwo[plane][n] = static_cast<uint8_t>(((n >> 1 & 1) | (n & 1) << 4) << plane);
    }
  }
  return table;
}
constexpr NibblePairs kNibblePairs = MakeNibblePairs();

// Planes to pair bytes for 32 plane offsets (256 pixels) at a time, as the SSSE3 version does
// 16 with each lane; a group's bit in `changed` is set when its four pair bytes differ from those
// they replace (and left as it was otherwise).
__attribute__((target("avx2"))) void ConvertAvx2(const VgaMemory& memory, uint8_t* pairs,
                                                 uint16_t* changed) {
  __m256i highTwo[4], lowTwo[4];
  for (int plane = 0; plane < 4; ++plane) {
    highTwo[plane] = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kNibblePairs.highTwo[plane])));
    lowTwo[plane] = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kNibblePairs.lowTwo[plane])));
  }
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  for (uint32_t offset = 0; offset < kPlaneBytes; offset += 32) {
    __m256i pair[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                       _mm256_setzero_si256()};
    for (int plane = 0; plane < 4; ++plane) {
      const __m256i bytes = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(memory.planes[plane].data() + offset));
      const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
      const __m256i low = _mm256_and_si256(bytes, nibble);
      pair[0] = _mm256_or_si256(pair[0], _mm256_shuffle_epi8(highTwo[plane], high));
      pair[1] = _mm256_or_si256(pair[1], _mm256_shuffle_epi8(lowTwo[plane], high));
      pair[2] = _mm256_or_si256(pair[2], _mm256_shuffle_epi8(highTwo[plane], low));
      pair[3] = _mm256_or_si256(pair[3], _mm256_shuffle_epi8(lowTwo[plane], low));
    }
    // Offset by offset: its four pairs in screen order; lane 1 holds offsets 16..31.
    const __m256i t0 = _mm256_unpacklo_epi8(pair[0], pair[1]);
    const __m256i t1 = _mm256_unpackhi_epi8(pair[0], pair[1]);
    const __m256i t2 = _mm256_unpacklo_epi8(pair[2], pair[3]);
    const __m256i t3 = _mm256_unpackhi_epi8(pair[2], pair[3]);
    const __m256i v0 = _mm256_unpacklo_epi16(t0, t2);  // pair bytes 0..15 | 64..79
    const __m256i v1 = _mm256_unpackhi_epi16(t0, t2);  // 16..31 | 80..95
    const __m256i v2 = _mm256_unpacklo_epi16(t1, t3);  // 32..47 | 96..111
    const __m256i v3 = _mm256_unpackhi_epi16(t1, t3);  // 48..63 | 112..127
    auto* out = reinterpret_cast<__m256i*>(pairs + offset * 4);
    const __m256i made[4] = {
        _mm256_permute2x128_si256(v0, v1, 0x20), _mm256_permute2x128_si256(v2, v3, 0x20),
        _mm256_permute2x128_si256(v0, v1, 0x31), _mm256_permute2x128_si256(v2, v3, 0x31)};
    uint32_t same = 0;  // eight groups (offsets) to each store
    for (int k = 0; k < 4; ++k) {
      const __m256i before = _mm256_loadu_si256(out + k);
      same |= static_cast<uint32_t>(
                  _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(made[k], before))))
              << (8 * k);
      _mm256_storeu_si256(out + k, made[k]);
    }
    changed[offset / 16] |= static_cast<uint16_t>(~same);
    changed[offset / 16 + 1] |= static_cast<uint16_t>(~same >> 16);
  }
}

// Planes to pair bytes for 16 plane offsets (128 pixels) at a time: each nibble of a plane byte
// holds two pairs' bits, and a shuffle looks up where they go.
__attribute__((target("ssse3"))) void ConvertSsse3(const VgaMemory& memory, uint8_t* pairs,
                                                   uint16_t* changed) {
  // For a nibble n: its two high bits as a pair (left in bit 0, right in bit 4), and its two low.
  const __m128i highTwo = _mm_setr_epi8(0x00, 0x00, 0x00, 0x00, 0x10, 0x10, 0x10, 0x10, 0x01, 0x01,
                                        0x01, 0x01, 0x11, 0x11, 0x11, 0x11);
  const __m128i lowTwo = _mm_setr_epi8(0x00, 0x10, 0x01, 0x11, 0x00, 0x10, 0x01, 0x11, 0x00, 0x10,
                                       0x01, 0x11, 0x00, 0x10, 0x01, 0x11);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  for (uint32_t offset = 0; offset < kPlaneBytes; offset += 16) {
    __m128i pair[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                       _mm_setzero_si128()};
    for (int plane = 0; plane < 4; ++plane) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory.planes[plane].data() + offset));
      const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
      const __m128i low = _mm_and_si128(bytes, nibble);
      const __m128i shift = _mm_cvtsi32_si128(plane);
      pair[0] = _mm_or_si128(pair[0], _mm_sll_epi16(_mm_shuffle_epi8(highTwo, high), shift));
      pair[1] = _mm_or_si128(pair[1], _mm_sll_epi16(_mm_shuffle_epi8(lowTwo, high), shift));
      pair[2] = _mm_or_si128(pair[2], _mm_sll_epi16(_mm_shuffle_epi8(highTwo, low), shift));
      pair[3] = _mm_or_si128(pair[3], _mm_sll_epi16(_mm_shuffle_epi8(lowTwo, low), shift));
    }
    // Offset by offset: its four pairs in screen order.
    const __m128i t0 = _mm_unpacklo_epi8(pair[0], pair[1]),
                  t1 = _mm_unpackhi_epi8(pair[0], pair[1]);
    const __m128i t2 = _mm_unpacklo_epi8(pair[2], pair[3]),
                  t3 = _mm_unpackhi_epi8(pair[2], pair[3]);
    auto* out = reinterpret_cast<__m128i*>(pairs + offset * 4);
    const __m128i made[4] = {_mm_unpacklo_epi16(t0, t2), _mm_unpackhi_epi16(t0, t2),
                             _mm_unpacklo_epi16(t1, t3), _mm_unpackhi_epi16(t1, t3)};
    uint32_t same = 0;  // four groups (offsets) to each store
    for (int k = 0; k < 4; ++k) {
      const __m128i before = _mm_loadu_si128(out + k);
      same |=
          static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(made[k], before))))
          << (4 * k);
      _mm_storeu_si128(out + k, made[k]);
    }
    changed[offset / 16] |= static_cast<uint16_t>(~same);
  }
}

// The groups holding any of the colours whose byte in `hit` is 0xFF (16 bytes, one a colour),
// 16 groups (64 pair bytes) to each word of `groups`, which they are added to.
__attribute__((target("avx2"))) void MarkColoursAvx2(const uint8_t* pairs, const uint8_t* hit,
                                                     uint16_t* groups) {
  const __m256i table =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hit)));
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  for (uint32_t group = 0; group < kPlaneBytes; group += 16) {
    uint32_t none = 0;
    for (int k = 0; k < 2; ++k) {
      const __m256i packed =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + group * 4 + 32 * k));
      const __m256i left = _mm256_and_si256(packed, low);
      const __m256i right = _mm256_and_si256(_mm256_srli_epi16(packed, 4), low);
      const __m256i hits =
          _mm256_or_si256(_mm256_shuffle_epi8(table, left), _mm256_shuffle_epi8(table, right));
      none |= static_cast<uint32_t>(
                  _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(hits, zero))))
              << (8 * k);
    }
    groups[group / 16] |= static_cast<uint16_t>(~none);
  }
}

__attribute__((target("ssse3"))) void MarkColoursSsse3(const uint8_t* pairs, const uint8_t* hit,
                                                       uint16_t* groups) {
  const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hit));
  const __m128i low = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  for (uint32_t group = 0; group < kPlaneBytes; group += 16) {
    uint32_t none = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i packed =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + group * 4 + 16 * k));
      const __m128i left = _mm_and_si128(packed, low);
      const __m128i right = _mm_and_si128(_mm_srli_epi16(packed, 4), low);
      const __m128i hits =
          _mm_or_si128(_mm_shuffle_epi8(table, left), _mm_shuffle_epi8(table, right));
      none |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(hits, zero))))
              << (4 * k);
    }
    groups[group / 16] |= static_cast<uint16_t>(~none);
  }
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

constexpr size_t kRowPairs = kScreenWidth / 2;

// `count` pair bytes to twice as many pixels through the 16 colours.
void RemapPairs(const uint8_t* pairs, size_t count, const std::array<uint32_t, 16>& colours,
                [[maybe_unused]] const Channels& channels, uint32_t* out) {
#if defined(__x86_64__)
  if (kHasAvx2) {
    RemapAvx2(pairs, count, colours, channels, out);
    return;
  }
  if (kHasSsse3) {
    RemapSsse3(pairs, count, colours, channels, out);
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i) {
    *out++ = colours[pairs[i] & 0x0F];
    *out++ = colours[pairs[i] >> 4];
  }
}

// Calls visit(x, index) for each of the pointer's pixels on screen row y, the pointer's top left
// at px, py: colour 0 for its outline, 15 for its body.
template <typename Visit>
void ForEachPointerPixelInRow(int px, int py, int y, Visit visit) {
  if (y < py || y >= py + kPointerRows) return;
  const char* line = kPointer[y - py];
  for (int column = 0; line[column] != '\0'; ++column) {
    const int x = px + column;
    if (x < 0 || x >= kScreenWidth || line[column] == ' ') continue;
    visit(x, static_cast<uint8_t>(line[column] == '#' ? 0 : 15));
  }
}

// The same for every row: visit(offset in the frame, index).
template <typename Visit>
void ForEachPointerPixel(int px, int py, Visit visit) {
  for (int y = std::max(0, py); y < std::min<int>(kScreenHeight, py + kPointerRows); ++y) {
    ForEachPointerPixelInRow(px, py, y,
                             [&](int x, uint8_t index) { visit(y * kScreenWidth + x, index); });
  }
}

}  // namespace

ScanOut::ScanOut(Frame frame, Order order) : order_(order) {
  if (frame == Frame::kWhole) pixels_ = std::make_unique<WholeFrame>();
}

uint32_t ScanOut::ToPixel(const DacColour& c) {
  // 6-bit DAC levels to 8 bits: the top bits repeat into the bottom ones, so 63 becomes 255.
  auto widen = [](uint8_t v) { return static_cast<uint32_t>(v << 2 | v >> 4); };
  return 0xFF000000u | widen(c.red) << 16 | widen(c.green) << 8 | widen(c.blue);
}

void ScanOut::ConvertPlanes(const VgaMemory& memory) {
  static_assert(std::endian::native == std::endian::little);
  colourGroupsOf_ = 0;  // the pair bytes they were found in change
#if defined(__x86_64__)
  if (kHasAvx2) {
    ConvertAvx2(memory, pairs_.data(), changedGroups_.data());
    return;
  }
  if (kHasSsse3) {
    ConvertSsse3(memory, pairs_.data(), changedGroups_.data());
    return;
  }
#endif
  for (uint32_t offset = 0; offset < kPlaneBytes; ++offset) {
    const uint32_t four =
        kPairBits[memory.planes[0][offset]] | kPairBits[memory.planes[1][offset]] << 1 |
        kPairBits[memory.planes[2][offset]] << 2 | kPairBits[memory.planes[3][offset]] << 3;
    uint32_t before = 0;
    std::memcpy(&before, &pairs_[offset * 4], 4);
    if (four != before) changedGroups_[offset / 16] |= static_cast<uint16_t>(1u << offset % 16);
    std::memcpy(&pairs_[offset * 4], &four, 4);
  }
}

void ScanOut::Remap() {
  RemapRows(0, kScreenHeight);
}

void ScanOut::RemapRows(int first, int count) {
  RemapPairs(pairs_.data() + first * kRowPairs, count * kRowPairs, colours_, channels_,
             pixels_->pixels.data() + first * kScreenWidth);
}

void ScanOut::MakeRow(int y, std::span<uint32_t, kScreenWidth> out) const {
  RemapPairs(pairs_.data() + y * kRowPairs, kRowPairs, colours_, channels_, out.data());
  OverlayPointer(y, out.data());
}

void ScanOut::MakeRow(int y, std::span<uint32_t, kScreenWidth> out, RowGroups groups) const {
  // From the first group to the last in one go: a text row's changed groups are scattered.
  static_assert(kRowGroups % 8 == 0);
  int first = kRowGroups, end = 0;
  for (int word = 0; word < kRowGroupWords; ++word) {
    if (groups[word] == 0) continue;
    first = std::min(first, word * 16 + std::countr_zero(groups[word]));
    end = word * 16 + 16 - std::countl_zero(groups[word]);
  }
  if (first < end) {
    // Whole steps of the widest shuffle: eight groups, 32 pair bytes.
    constexpr int kStep = 8, kGroupPairs = kGroupPixels / 2;
    first -= first % kStep;
    end += (kStep - end % kStep) % kStep;
    RemapPairs(pairs_.data() + y * kRowPairs + first * kGroupPairs, (end - first) * kGroupPairs,
               colours_, channels_, out.data() + first * kGroupPixels);
  }
  OverlayPointer(y, out.data());
}

void ScanOut::RemapChangedRows() {
  ForEachChangedSpan(false, [this](int first, int end) { RemapRows(first, end - first); });
}

void ScanOut::OverlayPointer() {
  if (!pointerVisible_) return;
  ForEachPointerPixel(pointerX_, pointerY_,
                      [this](int at, uint8_t index) { pixels_->pixels[at] = colours_[index]; });
}

void ScanOut::OverlayPointer(int y, uint32_t* row) const {
  if (!pointerVisible_) return;
  ForEachPointerPixelInRow(pointerX_, pointerY_, y,
                           [this, row](int x, uint8_t index) { row[x] = colours_[index]; });
}

const std::array<uint8_t, kScreenPixels>& ScanOut::Indices() {
  // Every index is written below: no need to clear them first.
  if (!indices_) indices_.reset(new std::array<uint8_t, kScreenPixels>);
  auto& indices = *indices_;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    indices[2 * i] = pairs_[i] & 0x0F;
    indices[2 * i + 1] = pairs_[i] >> 4;
  }
  if (pointerVisible_) {
    ForEachPointerPixel(pointerX_, pointerY_,
                        [&indices](int at, uint8_t index) { indices[at] = index; });
  }
  return indices;
}

void ScanOut::SplitColours() {
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 4; ++c) channels_[c][i] = static_cast<uint8_t>(colours_[i] >> (8 * c));
  }
}

void ScanOut::MarkPointerGroups() {
  if (!pointerVisible_) return;
  ForEachPointerPixel(pointerX_, pointerY_, [this](int at, uint8_t) {
    const int group = at / kGroupPixels;
    changedGroups_[group / 16] |= static_cast<uint16_t>(1u << group % 16);
  });
}

void ScanOut::MarkGroupsWithColours(uint16_t colours) {
  if (colours != colourGroupsOf_) {  // a fade's next step changes the same colours again
    colourGroups_.fill(0);
    alignas(16) uint8_t hit[16];
    for (int c = 0; c < 16; ++c) hit[c] = colours >> c & 1 ? 0xFF : 0;
#if defined(__x86_64__)
    if (kHasAvx2) {
      MarkColoursAvx2(pairs_.data(), hit, colourGroups_.data());
    } else if (kHasSsse3) {
      MarkColoursSsse3(pairs_.data(), hit, colourGroups_.data());
    } else
#endif
    {
      for (uint32_t group = 0; group < kPlaneBytes; ++group) {
        bool any = false;
        for (int k = 0; k < 4; ++k) {
          const uint8_t pair = pairs_[group * 4 + k];
          any = any || hit[pair & 0x0F] || hit[pair >> 4];
        }
        if (any) colourGroups_[group / 16] |= static_cast<uint16_t>(1u << group % 16);
      }
    }
    colourGroupsOf_ = colours;
  }
  for (size_t i = 0; i < changedGroups_.size(); ++i) changedGroups_[i] |= colourGroups_[i];
}

bool ScanOut::Update(const ScreenView& screen) {
  const ScreenVersions& now = screen.Versions();
  const bool graphics = screen.GraphicsMode();
  if (now == shown_ && graphics == graphics_) return false;
  const bool modeChanged = graphics != graphics_;
  graphics_ = graphics;
  changedGroups_.fill(0);
  MarkPointerGroups();  // where the pointer was
  if (!graphics) {
    changedRows_.fill(1);
    changedGroups_.fill(0xFFFF);
    // Text mode shows an empty black screen here: nothing is ever written to it.
    pairs_.fill(0);
    colourGroupsOf_ = 0;
    colours_.fill(0xFF000000u);
    SplitColours();
    if (pixels_) pixels_->pixels.fill(0xFF000000u);
    pointerVisible_ = false;
    shown_ = now;
    return true;
  }
  const bool planesChanged = now.planes != shown_.planes || modeChanged;
  uint16_t changedColours = 0;
  if (now.palette != shown_.palette || modeChanged) {
    for (int i = 0; i < 16; ++i) {
      uint32_t colour = ToPixel(screen.Colour(i));
      if (order_ == Order::kRgbaBytes) colour = ToRgbaBytes(colour);
      if (colour != colours_[i]) changedColours |= static_cast<uint16_t>(1u << i);
      colours_[i] = colour;
    }
    if (changedColours) SplitColours();
  }
  if (planesChanged) ConvertPlanes(screen.Memory());  // marks the groups whose pair bytes changed
  if (modeChanged) changedGroups_.fill(0xFFFF);
  // The groups that kept their pair bytes but hold a colour that changed (after a mode change
  // every group is marked already).
  if (changedColours && !modeChanged) MarkGroupsWithColours(changedColours);
  pointerVisible_ = screen.PointerVisible();
  pointerX_ = screen.PointerX();
  pointerY_ = screen.PointerY();
  MarkPointerGroups();  // where it is now
  for (int y = 0; y < kScreenHeight; ++y) {
    uint16_t any = 0;
    for (uint16_t word : ChangedGroups(y)) any |= word;
    changedRows_[y] = any != 0;
  }
  shown_ = now;
  if (!pixels_) return true;  // rows are made when shown
  // Only the changed rows: the others hold none of the changed colours nor the pointer.
  if (planesChanged) {
    Remap();
  } else {
    RemapChangedRows();
  }
  OverlayPointer();
  return true;
}

}  // namespace platform
