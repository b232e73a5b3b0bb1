#pragma once

#include <cstdint>

#include "deflate/match_finder.h"
#include "deflate/trees.h"

// What a literal and a short match would cost in the block being gathered,
// estimated from the counts of the latest symbols (see State::Checkpoint):
// a symbol seen n times in total counts costs log2(total / n) bits, a
// match's extra bits besides.
// With them the match finder keeps a short match only where it saves bits:
// on a photo, whose filtered bytes are mostly a few small values, three or
// four literals often cost less than a match's length and distance codes;
// on text, whose literals cost eight bits and more, they seldom do.
namespace deflate::internal {

class MatchCosts {
 public:
  // From the counts of the latest symbols. Until the first call no
  // match shorter than kSearch.longBytes counts. Costs from counts feed on
  // themselves, the more short matches taken the shorter their codes: taken
  // all at first, they would keep on a photo the cheap codes that only they
  // made cheap, where by the counts of literals and long matches few pay.
  void Estimate(const Frequencies& freq);
  bool Estimated() const { return known_; }

  // Whether a match of length (3 to kShortNice) at distance, standing for
  // the bytes at literals, costs fewer bits than those bytes as literals.
  bool Pays(const std::uint8_t* literals, std::uint32_t length, std::uint32_t distance) const {
    assert(length >= kMinMatch && length <= kShortNice && distance >= 1 && distance <= kWSize);
    if (!known_) return false;
    std::uint32_t asLiterals = 0;
    for (std::uint32_t i = 0; i < length; ++i) asLiterals += literal_[literals[i]];
    return length_[length] + distance_[DistCode(distance - 1)] < asLiterals;
  }

  // Whether three literals of the average cost of those counted cost more
  // than a 3-byte match at the cheapest distance: where they do, 3-byte
  // matches may pay, however few have been taken.
  bool ThreeBytesMayPay() const { return threeBytesMayPay_; }

  // The farthest distance at which a match of kSearch.shortBytes or more,
  // longer than atLeast and at most longest bytes (up to kShortNice),
  // standing for the bytes at literals, may cost fewer bits than they do; 0
  // where none may.
  std::uint32_t FarthestPaying(const std::uint8_t* literals, std::uint32_t atLeast,
                               std::uint32_t longest) const {
    assert(longest <= kShortNice);
    // Where kShortNice of the cheapest literals save enough for the whole
    // window, as on most screens, the bytes are not looked at.
    if (longest == kShortNice && reachesAll_) return kWSize;
    // What each length saves, without a branch on the sums, which the bytes
    // make unpredictable.
    static_assert(kSearch.shortBytes == 4 && kShortNice == 6);
    std::int32_t asLiterals[kShortNice + 1] = {};
    for (std::uint32_t length = 1; length <= kShortNice; ++length) {
      asLiterals[length] = asLiterals[length - 1] + literal_[literals[length - 1]];
    }
    std::int32_t saving = 0;
    for (std::uint32_t length = kSearch.shortBytes; length <= kShortNice; ++length) {
      const std::int32_t saves = asLiterals[length] - length_[length];
      saving = length > atLeast && length <= longest && saves > saving ? saves : saving;
    }
    // (A distance costs at least nothing: where nothing is saved, none pays.)
    if (saving <= 0) return 0;
    const auto step = static_cast<std::uint32_t>(saving) / kSavingStep;
    return step < kSavingSteps ? farthest_[step] : kWSize;
  }

  // Whether a match longer than atLeast and at most longest bytes (up to
  // kShortNice) could pay at any distance: where none could, the search for
  // one is spared, as Pays would refuse what it found.
  bool MayPay(const std::uint8_t* literals, std::uint32_t atLeast, std::uint32_t longest) const {
    assert(atLeast < longest && longest <= kShortNice);
    // Where a match of a length wanted costs fewer bits at the cheapest
    // distance than as many of the cheapest literals, as on a texture at
    // almost every position, the bytes are not looked at.
    if ((cheaperThanAny_ & ((2u << longest) - (2u << atLeast))) != 0) return true;
    if (!known_) return false;
    std::uint32_t asLiterals = 0;
    for (std::uint32_t length = 1; length <= longest; ++length) {
      asLiterals += literal_[literals[length - 1]];
      if (length > atLeast && length >= kMinMatch && length_[length] + nearest_ < asLiterals) {
        return true;
      }
    }
    return false;
  }

 private:
  // In sixteenths of a bit.
  std::uint16_t literal_[kLiterals];
  std::uint16_t length_[kShortNice + 1];  // by length, its extra bits included
  std::uint16_t distance_[kDCodes];       // by distance code, its extra bits included
  std::uint16_t nearest_ = 0;             // the least of distance_
  // A bit for each length whose match at the cheapest distance costs fewer
  // bits than that many of the cheapest literals.
  std::uint32_t cheaperThanAny_ = 0;
  bool threeBytesMayPay_ = false;
  // By a saving in steps of kSavingStep, from the first: the farthest
  // distance whose code costs fewer bits than the step's end. (Beyond the
  // last step every distance may pay.)
  static constexpr std::uint32_t kSavingStep = 16;
  static constexpr std::uint32_t kSavingSteps = 64;
  std::uint16_t farthest_[kSavingSteps] = {};
  // Whether kShortNice of the cheapest literals, as a match, save enough for
  // any distance.
  bool reachesAll_ = false;
  bool known_ = false;
};

}  // namespace deflate::internal
