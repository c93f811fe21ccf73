/*
 * Provides the two test signals behind the TestSignal interface. Sine precomputes one second of
 * samples per channel at the host's bit depth and loops it. WavSignal loops a decoded WAV file,
 * rescaling integer samples by shifting and float samples by scaling to the host's width. The
 * factories wrap them; the path overload returns null, with the reason in why, when the file
 * cannot be read.
 */
#include "test_signal.h"

#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

class Sine final : public TestSignal {
public:
  Sine(std::int32_t channels, std::int32_t rate, std::int32_t bits) : rate_(rate > 0 ? rate : 1) {
    // Half of full scale: for 16 bits, 0.5 x 2^15 = 16384.
    const double amplitude = std::ldexp(0.5, bits - 1);
    for (std::int32_t c = 0; c < channels; ++c) {
      std::vector<std::int32_t> period(static_cast<std::size_t>(rate_));
      // Channel c plays 250 x (c + 1) Hz, a whole number of cycles per second, so the one-second
      // table loops without a seam.
      const double frequency = 250.0 * (c + 1);
      for (std::int32_t n = 0; n < rate_; ++n) {
        period[static_cast<std::size_t>(n)] =
            static_cast<std::int32_t>(std::lround(amplitude * std::sin(2.0 * kPi * frequency * n / rate_)));
      }
      tables_.push_back(std::move(period));
    }
  }
  std::int32_t sample(std::int32_t channel, std::int64_t n) const override {
    if (channel < 0 || static_cast<std::size_t>(channel) >= tables_.size()) {
      return 0;
    }
    return tables_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(n % rate_)];
  }

private:
  std::int32_t rate_;
  std::vector<std::vector<std::int32_t>> tables_;
};

class WavSignal final : public TestSignal {
public:
  WavSignal(WavData wav, std::int32_t bits) : wav_(std::move(wav)), bits_(bits) {
    // Integer division drops any partial frame at the end of the data.
    frames_ = static_cast<std::int64_t>(wav_.samples.size()) / (wav_.channels * (wav_.bits / 8));
  }
  std::int32_t sample(std::int32_t channel, std::int64_t n) const override {
    if (frames_ == 0 || channel < 0) {
      return 0;
    }
    // Both the frame and the channel wrap, so a mono file feeds every output and the file repeats
    // without end.
    const std::int64_t index = (n % frames_) * wav_.channels + channel % wav_.channels;
    const std::uint8_t* at = wav_.samples.data() + static_cast<std::size_t>(index) * (wav_.bits / 8);
    return wav_.floating ? fromFloat(at) : fromInteger(readSample(at, wav_.bits / 8));
  }

private:
  // Rescaled by shifting: a file narrower than the host comes back exactly.
  std::int32_t fromInteger(std::int32_t value) const {
    const std::int32_t shift = bits_ - wav_.bits;
    // A 16-bit file on a 24-bit host shifts left by 8, so 0x1234 becomes 0x123400; a wider file
    // loses its low bits to the arithmetic right shift.
    return shift >= 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << shift)
                      : value >> -shift;
  }
  // Full scale 1.0 is 2^(bits - 1); values beyond it are clipped, NaN plays as 0.
  std::int32_t fromFloat(const std::uint8_t* at) const {
    const auto word = static_cast<std::uint32_t>(readSample(at, 4));
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    const double top = std::ldexp(1.0, bits_ - 1);
    // At 24 bits, top is 8388608: 1.0 clamps to 8388607 and -1.0 gives -8388608.
    const double scaled = std::isnan(value) ? 0.0 : std::clamp(std::round(value * top), -top, top - 1);
    return static_cast<std::int32_t>(scaled);
  }

  WavData wav_;
  std::int32_t bits_;
  std::int64_t frames_ = 0;
};

} // namespace

std::unique_ptr<TestSignal> makeSine(std::int32_t channels, std::int32_t rate, std::int32_t bits) {
  return std::make_unique<Sine>(channels, rate, bits);
}

std::unique_ptr<TestSignal> makeWavSignal(WavData wav, std::int32_t bits) {
  return std::make_unique<WavSignal>(std::move(wav), bits);
}

std::unique_ptr<TestSignal> makeWavSignal(const std::string& path, std::int32_t bits, std::string& why) {
  WavData wav;
  if (!readWav(path, wav, why)) {
    return nullptr;
  }
  return makeWavSignal(std::move(wav), bits);
}
