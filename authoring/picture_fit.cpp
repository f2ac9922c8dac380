#include "authoring/picture_fit.h"

#include <array>
#include <cmath>
#include <limits>

#include "authoring/palette_conversion.h"
#include "container/picture_decoder.h"
#include "platform/pc.h"

namespace authoring {

namespace {

constexpr int kCells = platform::kScreenWidth / 8;  // groups of 8 pixels a row

// The ways a group of 8 pixels can code each plane: a fresh byte (any bits, a new byte of the
// stream), or all zeros or all ones (free when the byte before is the same). A group's way is
// one of 3^4 = 81: plane k's way is (way / 3^k) % 3.
constexpr int kWays = 81;
enum PlaneWay { kFresh = 0, kZeros = 1, kOnes = 2 };

struct WayTable {
  std::array<uint8_t, kWays> mask{}, value{};    // the bits a way fixes, and to what
  std::array<std::array<uint8_t, 16>, 16> of{};  // the 16 ways each colour agrees with
};

constexpr WayTable kWayTable = [] {
  WayTable table{};
  for (int way = 0; way < kWays; ++way) {
    for (int k = 0, rest = way; k < 4; ++k, rest /= 3) {
      if (rest % 3 == kFresh) continue;
      table.mask[way] |= static_cast<uint8_t>(1 << k);
      if (rest % 3 == kOnes) table.value[way] |= static_cast<uint8_t>(1 << k);
    }
  }
  for (int c = 0; c < 16; ++c) {
    int n = 0;
    for (int way = 0; way < kWays; ++way) {
      if ((c & table.mask[way]) == table.value[way]) table.of[c][n++] = static_cast<uint8_t>(way);
    }
  }
  return table;
}();

constexpr int kPower[4] = {1, 3, 9, 27};

// For each plane, the 27 ways whose plane is fresh: each the first of three that differ only
// there.
constexpr std::array<std::array<uint8_t, 27>, 4> kFreshWays = [] {
  std::array<std::array<uint8_t, 27>, 4> table{};
  for (int k = 0; k < 4; ++k) {
    int n = 0;
    for (int way = 0; way < kWays; ++way) {
      if ((way / kPower[k]) % 3 == kFresh) table[k][n++] = static_cast<uint8_t>(way);
    }
  }
  return table;
}();

// How many planes cost a byte from one way to the next: those fresh now, or not the same zeros
// or ones as before.
constexpr std::array<std::array<uint8_t, kWays>, kWays> kSteps = [] {
  std::array<std::array<uint8_t, kWays>, kWays> table{};
  for (int from = 0; from < kWays; ++from) {
    for (int to = 0; to < kWays; ++to) {
      for (int k = 0; k < 4; ++k) {
        const int a = (from / kPower[k]) % 3, b = (to / kPower[k]) % 3;
        table[from][to] += static_cast<uint8_t>(b == kFresh || a != b);
      }
    }
  }
  return table;
}();

// For each group of 8 pixels and each way: the least ΔE its pixels can have, summed. These
// don't depend on the weight of a byte, so they are found once.
std::vector<std::array<float, kWays>> GroupLosses(const std::vector<Lab>& screen,
                                                  const std::vector<Lab>& labs) {
  std::vector<std::array<float, kWays>> losses(screen.size() / 8);
  for (size_t group = 0; group < losses.size(); ++group) {
    std::array<float, kWays>& loss = losses[group];
    loss.fill(0);
    for (int p = 0; p < 8; ++p) {
      const Lab& lab = screen[group * 8 + p];
      std::array<float, kWays> best;
      best.fill(std::numeric_limits<float>::infinity());
      for (int c = 0; c < 16; ++c) {
        const float d = Distance(lab, labs[c]);
        for (uint8_t way : kWayTable.of[c]) best[way] = std::min(best[way], d);
      }
      for (int way = 0; way < kWays; ++way) loss[way] += best[way];
    }
  }
  return losses;
}

// The cheapest way to come from each way before to each way now, where each plane that is
// not the same zeros or ones as before costs `lambda`: one plane at a time, a min-plus
// product of 3x3 each.
void Carry(std::array<float, kWays>& cost, float lambda) {
  for (int k = 0; k < 4; ++k) {
    const int step = kPower[k];
    for (const int way : kFreshWays[k]) {
      float& fresh = cost[way];
      float& zeros = cost[way + step];
      float& ones = cost[way + 2 * step];
      const float f = fresh, z = zeros, o = ones;
      fresh = std::min({f, z, o}) + lambda;
      zeros = std::min(z, std::min(f, o) + lambda);
      ones = std::min(o, std::min(f, z) + lambda);
    }
  }
}

constexpr int kTextAreaWay = kZeros + kOnes * 3 + kZeros * 9 + kZeros * 27;  // colour 2: 0100
static_assert(kTextAreaColour == 2);

// The least-cost way for every group in stream order (Viterbi).
std::vector<uint8_t> Walk(const std::vector<std::array<float, kWays>>& losses, bool mainScreen,
                          float lambda) {
  const size_t groups = losses.size();
  std::vector<std::array<float, kWays>> total(groups);  // the least cost to each way, so far
  for (size_t group = 0; group < groups; ++group) {
    std::array<float, kWays>& cost = total[group];
    if (group == 0) {
      cost.fill(0);
    } else {
      cost = total[group - 1];
      Carry(cost, lambda);
    }
    const bool textArea = InTextArea(mainScreen, static_cast<int>(group / kCells));
    for (int way = 0; way < kWays; ++way) {
      cost[way] = textArea
                      ? (way == kTextAreaWay ? cost[way] : std::numeric_limits<float>::infinity())
                      : cost[way] + losses[group][way];
    }
  }
  // Back from the cheapest end.
  std::vector<uint8_t> ways(groups);
  const auto& last = total[groups - 1];
  int way = static_cast<int>(std::min_element(last.begin(), last.end()) - last.begin());
  for (size_t group = groups; group-- > 0;) {
    ways[group] = static_cast<uint8_t>(way);
    if (group == 0) break;
    const auto& before = total[group - 1];
    int from = 0;
    float cheapest = std::numeric_limits<float>::infinity();
    for (int candidate = 0; candidate < kWays; ++candidate) {
      const float cost = before[candidate] + lambda * static_cast<float>(kSteps[candidate][way]);
      if (cost < cheapest) {
        cheapest = cost;
        from = candidate;
      }
    }
    way = from;
  }
  return ways;
}

// Each pixel the nearest colour its group's way allows (the lowest of equals).
std::vector<uint8_t> Colours(const std::vector<Lab>& screen, const std::vector<Lab>& labs,
                             const std::vector<uint8_t>& ways) {
  std::vector<uint8_t> indices(screen.size());
  for (size_t at = 0; at < screen.size(); ++at) {
    const Lab& lab = screen[at];
    const uint8_t mask = kWayTable.mask[ways[at / 8]], value = kWayTable.value[ways[at / 8]];
    int best = -1;
    float nearest = std::numeric_limits<float>::infinity();
    for (int c = 0; c < 16; ++c) {
      if ((c & mask) != value) continue;
      const float d = (lab.l - labs[c].l) * (lab.l - labs[c].l) +
                      (lab.a - labs[c].a) * (lab.a - labs[c].a) +
                      (lab.b - labs[c].b) * (lab.b - labs[c].b);
      if (d < nearest) {
        nearest = d;
        best = c;
      }
    }
    indices[at] = static_cast<uint8_t>(best);
  }
  return indices;
}

}  // namespace

size_t StreamBytes(const std::vector<uint8_t>& indices) {
  size_t total = 0;
  std::vector<uint8_t> plane(kPlaneBytes);
  for (int k = 0; k < 4; ++k) {
    for (size_t i = 0; i < plane.size(); ++i) {
      uint8_t byte = 0;
      for (int p = 0; p < 8; ++p) byte |= ((indices[i * 8 + p] >> k) & 1) << (7 - p);
      plane[i] = byte;
    }
    // As EncodePicture codes it: four or more equal bytes, or any 65h, are a run of at most 255.
    for (size_t i = 0; i < plane.size();) {
      size_t run = 1;
      while (i + run < plane.size() && run < 255 && plane[i + run] == plane[i]) ++run;
      if (run >= 4 || plane[i] == kRunEscape) {
        total += 3;
        i += run;
      } else {
        total += 1;
        i += 1;
      }
    }
  }
  return total;
}

FittedPicture FitToBudget(const std::vector<Rgb>& screen, const PaletteTable& palette,
                          bool mainScreen, size_t budget) {
  std::vector<Lab> labs(screen.size());
  for (size_t at = 0; at < screen.size(); ++at) labs[at] = ToLab(screen[at]);
  const std::vector<Lab> paletteLabs = PaletteLab(palette);
  const std::vector<std::array<float, kWays>> losses = GroupLosses(labs, paletteLabs);
  FittedPicture best;
  double leastLoss = std::numeric_limits<double>::infinity();
  // Whether the walk with this weight fits; of those that fit, the one that loses least is kept.
  const auto attempt = [&](double lambda) {
    const std::vector<uint8_t> ways = Walk(losses, mainScreen, static_cast<float>(lambda));
    std::vector<uint8_t> indices = Colours(labs, paletteLabs, ways);
    const size_t bytes = StreamBytes(indices);
    if (bytes > budget) return false;
    double loss = 0;
    for (size_t group = 0; group < ways.size(); ++group) loss += losses[group][ways[group]];
    if (loss < leastLoss) {
      leastLoss = loss;
      best = {std::move(indices), bytes, lambda};
    }
    return true;
  };
  if (attempt(0)) return best;
  // The least weight that fits, between one that doesn't and one that does.
  double low = 0, high = 1;
  constexpr double kHeaviest = 1e6;  // every group repeats what it can: the smallest stream
  while (!attempt(high) && high < kHeaviest) {
    low = high;
    high *= 8;
  }
  constexpr int kSteps = 8;
  for (int step = 0; step < kSteps; ++step) {
    const double middle = low == 0 ? high / 8 : std::sqrt(low * high);
    (attempt(middle) ? high : low) = middle;
  }
  if (best.indices.empty()) {  // not even the heaviest fits: the caller refuses it
    const std::vector<uint8_t> ways = Walk(losses, mainScreen, static_cast<float>(kHeaviest));
    best.indices = Colours(labs, paletteLabs, ways);
    best.streamBytes = StreamBytes(best.indices);
    best.lambda = kHeaviest;
  }
  return best;
}

}  // namespace authoring
