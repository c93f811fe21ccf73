#pragma once

// The soak's schedules draw from seeded generators, one per thread, so a seed gives the same
// choices (their timing still depends on the machine).
#include <cstdint>
#include <random>

namespace soak {

class Random {
public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Uniform in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(engine_);
  }
  bool chance(double probability) { return std::bernoulli_distribution(probability)(engine_); }
  // An index drawn by the weights.
  template <std::size_t N>
  std::size_t pick(const int (&weights)[N]) {
    return std::discrete_distribution<std::size_t>(std::begin(weights), std::end(weights))(engine_);
  }

private:
  std::mt19937_64 engine_;
};

} // namespace soak
