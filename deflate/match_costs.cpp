#include "deflate/match_costs.h"

#include <algorithm>
#include <iterator>

#include "deflate/fast_log2.h"

namespace deflate::internal {
namespace {

// log2(total / count) in sixteenths of a bit; a symbol not seen yet as if
// seen half a time.
std::uint16_t Cost(std::uint32_t count, std::uint64_t total) {
  const float bits = FastLog2(static_cast<float>(total + 1)) -
                     (count == 0 ? -1.0f : FastLog2(static_cast<float>(count)));
  return static_cast<std::uint16_t>(std::clamp(bits * 16, 0.0f, 65535.0f));
}

}  // namespace

void MatchCosts::Estimate(const Frequencies& freq) {
  std::uint64_t litTotal = 0, distTotal = 0;
  for (const std::uint32_t n : freq.lit) litTotal += n;
  for (const std::uint32_t n : freq.dist) distTotal += n;
  for (int b = 0; b < kLiterals; ++b) literal_[b] = Cost(freq.lit[b], litTotal);
  for (std::uint32_t len = kMinMatch; len <= kShortNice; ++len) {
    const int code = kTables.lengthCode[len - kMinMatch];
    length_[len] = static_cast<std::uint16_t>(Cost(freq.lit[code + kLiterals + 1], litTotal) +
                                              16 * kExtraLbits[code]);
  }
  for (int code = 0; code < kDCodes; ++code) {
    distance_[code] =
        static_cast<std::uint16_t>(Cost(freq.dist[code], distTotal) + 16 * kExtraDbits[code]);
  }
  nearest_ = *std::min_element(std::begin(distance_), std::end(distance_));
  const std::uint32_t cheapest = *std::min_element(std::begin(literal_), std::end(literal_));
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
