#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// WAV files: interleaved little-endian samples, integer PCM of 16, 24 or 32 bits or 32-bit
// IEEE float (read only; recordings are written as integer PCM).
struct WavData {
  std::int32_t channels = 0;
  std::int32_t rate = 0;
  std::int32_t bits = 0;
  bool floating = false;             // 32-bit IEEE float samples
  std::vector<std::uint8_t> samples; // interleaved, bits / 8 bytes each, whole frames only
};

// The file's bytes as a WAV file; false with a reason (naming `name`) when they are not one
// this program reads, or hold no sample.
bool parseWav(const std::uint8_t* bytes, std::size_t size, const std::string& name, WavData& wav,
              std::string& why);
bool readWav(const std::string& path, WavData& wav, std::string& why);
bool writeWav(const std::string& path, const WavData& wav, std::string& why);

// Sample i of a packed little-endian stream of `bytes` bytes per sample, sign-extended.
std::int32_t readSample(const std::uint8_t* at, std::int32_t bytes);
void writeSample(std::uint8_t* at, std::int32_t bytes, std::int32_t value);
