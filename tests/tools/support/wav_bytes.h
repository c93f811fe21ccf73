#pragma once

// WAV files as the tests make and read them, written here apart from the host's own reader
// and writer so that a fault in those cannot hide in both.
#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct WavImage {
  std::uint16_t format = 1; // 1 integer PCM, 3 IEEE float
  bool extensible = false;  // format tag 0xFFFE with the format as its sub-format
  std::uint16_t channels = 2;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
  std::vector<std::uint8_t> data; // interleaved little-endian samples

  std::vector<std::uint8_t> bytes() const;
  std::int32_t frames() const { return static_cast<std::int32_t>(data.size() / (channels * (bits / 8))); }
  // Sample `frame` of `channel`, sign-extended (integer formats).
  std::int32_t sample(std::int32_t frame, std::int32_t channel) const;
};

// A WAV image of integer samples: channel c of frame n is value(n, c), `bits` wide.
template <typename Value>
WavImage integerWav(std::uint16_t channels, std::uint16_t bits, std::int32_t frames, Value value) {
  WavImage wav;
  wav.channels = channels;
  wav.bits = bits;
  for (std::int32_t n = 0; n < frames; ++n) {
    for (std::int32_t c = 0; c < channels; ++c) {
      const auto v = static_cast<std::uint32_t>(value(n, c));
      for (int b = 0; b < bits / 8; ++b) {
        wav.data.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
      }
    }
  }
  return wav;
}

// Reads a WAV file's format and data chunks; false with the reason in `why`.
bool readWavFile(const std::string& path, WavImage& wav, std::string& why);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace tooltest
