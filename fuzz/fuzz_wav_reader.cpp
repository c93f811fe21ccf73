// Arbitrary bytes as a WAV file given to `corvanta-host stream --signal`: the reader either
// refuses them with a reason or yields samples that every host width can play.
#include <tools/corvanta-host/test_signal.h>
#include <tools/corvanta-host/wav_file.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WavData wav;
  std::string why;
  if (!parseWav(data, size, "fuzz.wav", wav, why)) {
    if (why.empty()) {
      std::abort();
    }
    return 0;
  }
  const std::size_t frame = static_cast<std::size_t>(wav.channels) * static_cast<std::size_t>(wav.bits / 8);
  if (wav.channels < 1 || frame == 0 || wav.samples.empty() || wav.samples.size() % frame != 0) {
    std::abort();
  }
  const std::int64_t frames = static_cast<std::int64_t>(wav.samples.size() / frame);
  for (const std::int32_t bits : {16, 24, 32}) {
    const auto signal = makeWavSignal(wav, bits);
    const std::int64_t top = std::int64_t{1} << (bits - 1);
    // Both ends of the file, its loop back to the start, and more outputs than it has channels.
    for (const std::int64_t n : {std::int64_t{0}, frames - 1, frames, frames * 3 + 1}) {
      for (std::int32_t channel = 0; channel <= wav.channels; ++channel) {
        const std::int64_t value = signal->sample(channel, n);
        if (value < -top || value >= top) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
