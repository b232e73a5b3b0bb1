/*
 * Filters a row by subtracting a prediction from each byte, and picks the filter by trying the
 * candidates out. ChooseFilter runs FilterRow for each candidate and keeps the one whose output
 * FilterCost rates lowest. It returns just the choice, so the caller filters once more with the
 * winner.
 */
#include "png/testing/filter_reference.h"

#include "png/testing/paeth.h"

namespace png::reference {

std::vector<std::uint8_t> FilterRow(Filter filter, std::span<const std::uint8_t> cur,
                                    std::span<const std::uint8_t> prev, std::size_t bpp) {
  std::vector<std::uint8_t> out(cur.size());
  for (std::size_t i = 0; i < cur.size(); ++i) {
    const int x = cur[i];
    // Left of the row's first pixel there is nothing, so a and c count as 0 while i < bpp.
    const int a = i >= bpp ? cur[i - bpp] : 0;
    const int b = prev[i];
    const int c = i >= bpp ? prev[i - bpp] : 0;
    int predicted = 0;
    switch (filter) {
      case Filter::None:
        predicted = 0;
        break;
      case Filter::Sub:
        predicted = a;
        break;
      case Filter::Up:
        predicted = b;
        break;
      case Filter::Average:
        predicted = (a + b) / 2;
        break;
      case Filter::Paeth:
        predicted = PaethPredictor(a, b, c);
        break;
    }
    // The cast keeps the difference modulo 256: x = 5 with a prediction of 10 gives 251.
    out[i] = static_cast<std::uint8_t>(x - predicted);
  }
  return out;
}

std::uint64_t FilterCost(std::span<const std::uint8_t> filtered) {
  std::uint64_t cost = 0;
  // 251 stands for -5 and costs 5; 128 costs 128.
  for (const std::uint8_t d : filtered) cost += d < 128 ? d : 256 - d;
  return cost;
}

Filter ChooseFilter(std::span<const std::uint8_t> cur, std::span<const std::uint8_t> prev,
                    std::size_t bpp) {
  Filter best = kCandidateOrder[0];
  std::uint64_t bestCost = FilterCost(FilterRow(best, cur, prev, bpp));
  for (std::size_t k = 1; k < kCandidateOrder.size(); ++k) {
    const std::uint64_t cost = FilterCost(FilterRow(kCandidateOrder[k], cur, prev, bpp));
    if (cost < bestCost) {
      best = kCandidateOrder[k];
      bestCost = cost;
    }
  }
  return best;
}

}  // namespace png::reference
