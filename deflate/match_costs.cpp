#include "deflate/match_costs.h"

#include <algorithm>

#include "deflate/fast_log2.h"

namespace deflate::internal {
namespace {

// Bits in sixteenths of a bit, from 0 to 65535. (The bits that costs come
// to lie far within an int.)
std::uint16_t Sixteenths(float bits) {
  return static_cast<std::uint16_t>(std::clamp(static_cast<std::int32_t>(bits * 16), 0, 65535));
}

// log2(total / count) in sixteenths of a bit, log2Total being FastLog2 of
// total + 1, for the count of a symbol seen; for one not seen yet, see
// Costs.
std::uint16_t SeenCost(std::uint32_t count, float log2Total) {
  // (No count comes near 2^31: as a signed number, the conversion goes a
  // vector at a time.)
  return Sixteenths(log2Total - FastLog2(static_cast<float>(static_cast<std::int32_t>(count))));
}

// The costs of n symbols from their counts, which come to total: log2(total
// / count), a symbol not seen yet as if seen half a time. First as if all
// were seen, then the unseen ones: a loop without a branch, which goes a
// vector at a time.
void Costs(const std::uint32_t* counts, int n, std::uint64_t total, std::uint16_t* costs) {
  const float log2Total = FastLog2(static_cast<float>(total + 1));
  for (int s = 0; s < n; ++s) costs[s] = SeenCost(counts[s], log2Total);
  const std::uint16_t unseen = Sixteenths(log2Total + 1.0f);
  for (int s = 0; s < n; ++s) costs[s] = counts[s] == 0 ? unseen : costs[s];
}

}  // namespace

void MatchCosts::Estimate(const Frequencies& freq) {
  std::uint64_t litTotal = 0, distTotal = 0;
  for (const std::uint32_t n : freq.lit) litTotal += n;
  for (const std::uint32_t n : freq.dist) distTotal += n;
  Costs(freq.lit.data(), kLiterals, litTotal, literal_);
  std::uint16_t lengthCodes[kLCodes - kLiterals];
  Costs(freq.lit.data() + kLiterals, kLCodes - kLiterals, litTotal, lengthCodes);
  for (std::uint32_t len = kMinMatch; len <= kShortNice; ++len) {
    const int code = kTables.lengthCode[len - kMinMatch];
    length_[len] = static_cast<std::uint16_t>(lengthCodes[code + 1] + 16 * kExtraLbits[code]);
  }
  Costs(freq.dist.data(), kDCodes, distTotal, distance_);
  for (int code = 0; code < kDCodes; ++code) {
    distance_[code] = static_cast<std::uint16_t>(distance_[code] + 16 * kExtraDbits[code]);
  }
  nearest_ = std::ranges::min(distance_);
  const std::uint32_t cheapest = std::ranges::min(literal_);
  cheaperThanAny_ = 0;
  for (std::uint32_t len = kMinMatch; len <= kShortNice; ++len) {
    if (length_[len] + nearest_ < len * cheapest) cheaperThanAny_ |= 1u << len;
  }
  std::uint64_t literals = 0, literalBits = 0;
  for (int b = 0; b < kLiterals; ++b) {
    literals += freq.lit[b];
    literalBits += std::uint64_t{freq.lit[b]} * literal_[b];
  }
  threeBytesMayPay_ =
      literalBits * kMinMatch > (std::uint64_t{length_[kMinMatch]} + nearest_) * literals;
  // A code's cost counts from the step that holds it on.
  for (auto& farthest : farthest_) farthest = 0;
  for (int code = 0; code < kDCodes; ++code) {
    const std::uint32_t step = distance_[code] / kSavingStep;
    const std::uint32_t last = kTables.baseDist[code] + (1u << kExtraDbits[code]);
    if (step < kSavingSteps && last > farthest_[step]) {
      farthest_[step] = static_cast<std::uint16_t>(last);
    }
  }
  for (std::uint32_t step = 1; step < kSavingSteps; ++step) {
    if (farthest_[step - 1] > farthest_[step]) farthest_[step] = farthest_[step - 1];
  }
  const std::uint32_t leastSaving = kShortNice * cheapest;
  reachesAll_ = false;
  if (leastSaving > length_[kShortNice]) {
    const std::uint32_t step = (leastSaving - length_[kShortNice]) / kSavingStep;
    reachesAll_ = step >= kSavingSteps || farthest_[step] >= kWSize;
  }
  known_ = true;
}

}  // namespace deflate::internal
