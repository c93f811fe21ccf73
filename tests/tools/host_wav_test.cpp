// WAV files through `corvanta-host stream`: what --record writes, read back and compared with
// what the loopback played; files of every sample format played with --signal and recorded
// again; malformed files refused with a reason.
#include "support/tool_system.h"
#include "support/wav_bytes.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

using nlohmann::json;
using tooltest::integerWav;
using tooltest::ProgramRun;
using tooltest::ToolSystem;
using tooltest::WavImage;

namespace {

// Fixture for every WAV test: each test starts in performance mode 5, and recorded() turns a
// written file into a WavImage for sample-by-sample checks.
class HostWav : public ToolSystem {
protected:
  // The mode with the largest margins: on a loaded machine the device starves less often.
  void SetUp() override {
    ToolSystem::SetUp();
    // Stored only after ToolSystem::SetUp has run, so the base fixture is in place before the
    // setting is written.
    storeSetting("PerformanceMode", 5);
  }
  // A file that cannot be read fails the test with the reader's reason. The test still goes on
  // with an empty WavImage, so later checks report their own mismatches.
  WavImage recorded(const std::string& path) {
    WavImage wav;
    std::string why;
    EXPECT_TRUE(tooltest::readWavFile(path, wav, why)) << why;
    return wav;
  }
};

// The host's default signal: channel c a sine of 250 × (c + 1) Hz at half of full scale,
// repeating every second.
std::int32_t hostSine(std::int32_t channel, std::int64_t n, std::int32_t rate, std::int32_t bits) {
  // The amplitude ldexp(0.5, bits - 1) is 2^(bits - 2). Example: channel 0 at 96000 Hz with 16
  // bits, frame 96, gives 250 Hz at phase 2π·250·96/96000 = π/2, so the sample is 16384.
  constexpr double kPi = 3.14159265358979323846;
  const double frequency = 250.0 * (channel + 1);
  // Taking n modulo the rate restarts the phase every second, so frame rate + k matches frame k
  // exactly.
  const auto at = static_cast<double>(n % rate);
  return static_cast<std::int32_t>(
      std::lround(std::ldexp(0.5, bits - 1) * std::sin(2.0 * kPi * frequency * at / rate)));
}

// Checks a recording against what each output played: silence before the loopback's lag,
// then `played(c, n)` sample for sample, over what the run reports it compared.
void expectRecordingOf(const WavImage& wav, const json& report,
                       const std::function<std::int32_t(std::int32_t, std::int64_t)>& played) {
  // An ASSERT here only leaves this helper, not the calling test, so each check that follows must
  // stand on its own.
  ASSERT_EQ(wav.channels, report["inputs"].get<int>());
  // Each loopback entry pairs an input channel of the recording with the output that fed it.
  // Output c's signal is compared from the recording's frame lag onward, starting at its own frame
  // 0.
  for (const json& l : report["loopback"]) {
    const int c = l["input"];
    const long long lag = l["lag"];
    const long long compared = l["compared"];
    ASSERT_GT(compared, 0);
    // This keeps every sample index read below inside the file.
    ASSERT_LE(lag + compared, wav.frames());
    // Mismatches are counted into one expectation per input rather than one failure per sample.
    long long differ = 0;
    for (long long n = 0; n < lag; ++n) {
      differ += wav.sample(static_cast<std::int32_t>(n), c) != 0 ? 1 : 0;
    }
    for (long long n = 0; n < compared; ++n) {
      differ += wav.sample(static_cast<std::int32_t>(lag + n), c) != played(l["output"], n) ? 1 : 0;
    }
    EXPECT_EQ(differ, 0) << "input " << c;
  }
}

// Each case pairs a device with a host resolution. The file's bit width must follow the resolution
// and its rate the --rate argument, whatever the device's own byte order.
TEST_F(HostWav, ARecordingHoldsWhatTheInputsDeliveredInTheStreamsFormat) {
  struct Case {
    const char* device;
    std::uint32_t resolution;
    int bits;
    int rate;
  };
  for (const Case& c : {Case{"generic", 16, 16, 44100}, Case{"big-endian-24", 24, 24, 44100},
                        Case{"eight-channel", 16, 16, 96000}}) {
    SCOPED_TRACE(c.device);
    configureDevices(std::string(c.device) + "\n");
    storeSetting("Resolution", c.resolution);
    const std::string path = file("recording.wav");
    const json r = streamJson(
        {"--rate", std::to_string(c.rate), "--switches", "20", "--record", path, "--expect-loopback"}, 0);
    EXPECT_EQ(r["recording"], path);
    const WavImage wav = recorded(path);
    // Format tag 1 is integer PCM, the tag the malformed-file reasons below also name for integer
    // samples.
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.bits, c.bits);
    EXPECT_EQ(wav.rate, static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(wav.channels, r["inputs"].get<int>());
    // The recording holds every buffer of the run: 20 switches of a 512-frame buffer would be
    // 10240 frames.
    EXPECT_EQ(wav.frames(), r["switches"].get<long long>() * r["bufferSize"].get<long long>());
    expectRecordingOf(
        wav, r, [&](std::int32_t channel, std::int64_t n) { return hostSine(channel, n, c.rate, c.bits); });
  }
}

TEST_F(HostWav, ARecordingPlaysBackThroughTheLoopbackBitExact) {
  // A recording starts with the loopback's silence; played back, its lag is found where its
  // sound starts.
  configureDevices("generic\n");
  const std::string path = file("rec.wav");
  ASSERT_EQ(hostStream({"stream", "--seconds", "1", "--record", path, "--expect-loopback"}).exitCode, 0);
  const json r = streamJson({"--seconds", "1", "--signal", path, "--expect-loopback"}, 0);
  // The generic device has two loopback pairs, and each must find the recording's sound and match
  // it with no mismatch.
  ASSERT_EQ(r["loopback"].size(), 2u);
  for (const json& l : r["loopback"]) {
    EXPECT_EQ(l["found"], true);
    EXPECT_EQ(l["mismatches"], 0);
    EXPECT_GT(l["compared"].get<long long>(), 0);
  }
}

// A distinctive signal for file channel c, frame n of the file: silence for the first 300
// frames, then noise of the given width.
std::int32_t noise(std::int32_t channel, std::int32_t n, int bits) {
  // No frame of the first 300 yields sound, so a file starts silent.
  if (n < 300) {
    return 0;
  }
  // The frame and channel are mixed into a 32-bit word, so channels differ at the same frame and
  // no two nearby frames repeat a pattern.
  std::uint32_t x =
      static_cast<std::uint32_t>(n) * 2654435761u + static_cast<std::uint32_t>(channel) * 40503u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  // The arithmetic shift keeps the top `bits` bits with their sign. For 16 bits the value lies in
  // -32768..32767.
  return static_cast<std::int32_t>(x) >> (32 - bits);
}

// One signal-file case. The file's generator takes (frame, channel), but `expected` takes (output,
// frame); the cases keep that order.
struct SignalCase {
  const char* what;
  const char* device;
  std::uint32_t resolution; // the host's width
  WavImage file;
  // What output c plays at frame n of the file, at the host's width.
  std::function<std::int32_t(std::int32_t, std::int32_t)> expected;
};

// Builds a float WAV (tag 3) whose samples are the 16-bit noise divided by 32768. Example: a noise
// value of 16384 is stored as 0.5f. Each float's bits are written least significant byte first,
// whatever the machine's byte order.
WavImage floatWav(std::uint16_t channels, std::int32_t frames, bool extensible) {
  WavImage wav;
  wav.format = 3;
  wav.extensible = extensible;
  wav.channels = channels;
  wav.bits = 32;
  for (std::int32_t n = 0; n < frames; ++n) {
    for (std::int32_t c = 0; c < channels; ++c) {
      const float value = static_cast<float>(noise(c, n, 16)) / 32768.0f;
      std::uint32_t word = 0;
      std::memcpy(&word, &value, sizeof word);
      for (int b = 0; b < 4; ++b) {
        wav.data.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
      }
    }
  }
  return wav;
}

// The expectations encode the width rules. A 16-bit file on 24-bit host samples is scaled by 256,
// and 24-bit samples through 16-bit host samples are shifted right by 8. A three-channel file on
// eight outputs repeats its channels, so output 5 plays file channel 2.
TEST_F(HostWav, SignalFilesOfEveryFormatComeBackAsTheirWidthsAllow) {
  constexpr std::int32_t kFrames = 3000;
  const std::vector<SignalCase> cases = {
      {"16-bit stereo", "generic", 16,
       integerWav(2, 16, kFrames, [](int n, int c) { return noise(c, n, 16); }),
       [](int c, int n) { return noise(c, n, 16); }},
      {"16-bit mono on both outputs", "generic", 16,
       integerWav(1, 16, kFrames, [](int n, int) { return noise(0, n, 16); }),
       [](int, int n) { return noise(0, n, 16); }},
      {"16-bit on 24-bit host samples", "generic", 24,
       integerWav(2, 16, kFrames, [](int n, int c) { return noise(c, n, 16); }),
       [](int c, int n) { return noise(c, n, 16) * 256; }},
      {"24-bit stereo on a 24-bit device", "big-endian-24", 24,
       integerWav(2, 24, kFrames, [](int n, int c) { return noise(c, n, 24); }),
       [](int c, int n) { return noise(c, n, 24); }},
      {"24-bit through 16-bit host samples loses its low byte", "big-endian-24", 16,
       integerWav(2, 24, kFrames, [](int n, int c) { return noise(c, n, 24); }),
       [](int c, int n) { return noise(c, n, 24) >> 8; }},
      {"32-bit PCM of 24 significant bits on 32-bit host samples", "big-endian-24", 32,
       integerWav(2, 32, kFrames, [](int n, int c) { return noise(c, n, 24) * 256; }),
       [](int c, int n) { return noise(c, n, 24) * 256; }},
      {"32-bit float mono", "generic", 16, floatWav(1, kFrames, false),
       [](int, int n) { return noise(0, n, 16); }},
      {"32-bit float, three channels, extensible, on eight outputs", "eight-channel", 16,
       floatWav(3, kFrames, true), [](int c, int n) { return noise(c % 3, n, 16); }},
      {"16-bit, eight channels", "eight-channel", 16,
       integerWav(8, 16, kFrames, [](int n, int c) { return noise(c, n, 16); }),
       [](int c, int n) { return noise(c, n, 16); }},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    configureDevices(std::string(c.device) + "\n");
    storeSetting("Resolution", c.resolution);
    // Each case reuses the same two file names; writing the signal again replaces the previous
    // case's file.
    const std::string signal = file("signal.wav");
    tooltest::writeFile(signal, c.file.bytes());
    const std::string recording = file("back.wav");
    const json r =
        streamJson({"--switches", "20", "--signal", signal, "--record", recording, "--expect-loopback"}, 0);
    ASSERT_FALSE(r["loopback"].empty());
    // There is one loopback entry per input, so every input of the device is checked.
    EXPECT_EQ(r["loopback"].size(), r["inputs"].get<std::size_t>());
    const WavImage back = recorded(recording);
    // The recording's width follows the host resolution, not the signal file's.
    EXPECT_EQ(back.bits, static_cast<int>(c.resolution));
    expectRecordingOf(back, r, [&](std::int32_t channel, std::int64_t n) {
      // The file loops: output frame 3000 is compared with file frame 0, and frame 3300 with file
      // frame 300.
      return c.expected(channel, static_cast<std::int32_t>(n % kFrames));
    });
  }
}

TEST_F(HostWav, ASilentSignalIsSaidToBeSilentAndFailsTheCheck) {
  configureDevices("generic\n");
  const std::string signal = file("silence.wav");
  tooltest::writeFile(signal, integerWav(2, 16, 1000, [](int, int) { return 0; }).bytes());
  // The whole file is zero, so the loopback check has nothing to find and the run ends with exit
  // code 3.
  const json r = streamJson({"--switches", "15", "--signal", signal, "--expect-loopback"}, 3);
  ASSERT_EQ(r["loopback"].size(), 2u);
  EXPECT_EQ(r["loopback"][0]["silent"], true);
  EXPECT_EQ(r["loopback"][0]["found"], false);
  // The same run in text form must give the same exit code and say why nothing was found.
  const ProgramRun text = hostStream({"stream", "--switches", "15", "--signal", signal, "--expect-loopback"});
  EXPECT_EQ(text.exitCode, 3);
  EXPECT_NE(
      text.out.find("Loopback        input 1 <- output 1: the played signal is silent throughout, so nothing "
                    "can be found in the recording\n"),
      std::string::npos)
      << text.out;
}

TEST_F(HostWav, RecordingWithoutInputsOrToAPlaceThatCannotBeWrittenFailsWithExit1) {
  // A device with only outputs leaves nothing to record, and the run fails before it streams.
  configureDevices("outputs-only\n");
  const std::string path = file("nothing.wav");
  const ProgramRun noInputs = host({"stream", "--switches", "10", "--record", path});
  EXPECT_EQ(noInputs.exitCode, 1);
  EXPECT_EQ(noInputs.err, "corvanta-host: nothing to record to " + path + ": the stream has no inputs\n");

  configureDevices("generic\n");
  // The parent folder is never created, so the file cannot be opened for writing.
  const std::string nowhere = file("no-such-folder/rec.wav");
  const ProgramRun unwritable = host({"stream", "--switches", "10", "--record", nowhere});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err, "corvanta-host: cannot write " + nowhere + "\n");
}

struct MalformedCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  std::string reason;
};

// Used for built strings, whose length already counts any zero bytes.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
// A literal with its zero bytes, without the terminator.
template <std::size_t N>
std::vector<std::uint8_t> bytesOf(const char (&text)[N]) {
  // N - 1 drops the literal's terminator but keeps its embedded zeros. Example:
  // "RIFX\x24\0\0\0WAVEfmt " has N = 17, and 16 bytes are kept.
  return bytesOf(std::string(text, N - 1));
}

// A WAV file of 16-bit stereo samples with its format chunk's body replaced.
std::vector<std::uint8_t> withFormat(const std::string& body) {
  // The layout is RIFF size, WAVE, fmt with size and body, then a data chunk of 8 bytes. With a
  // 16-byte body the text is 44 bytes and the file 52.
  std::string text = "WAVEfmt ";
  const auto size = static_cast<std::uint32_t>(body.size());
  // Each size is written as its low byte followed by three zeros, which holds only for bodies and
  // files under 256 bytes.
  text +=
      std::string{static_cast<char>(size), 0, 0, 0} + body + "data" + std::string{8, 0, 0, 0} + "12345678";
  const auto riff = static_cast<std::uint32_t>(text.size());
  return bytesOf("RIFF" + std::string{static_cast<char>(riff), 0, 0, 0} + text);
}

std::string formatBody(std::uint16_t tag, std::uint16_t channels, std::uint16_t blockAlign,
                       std::uint16_t bits) {
  std::string body;
  // Writes the n low bytes of v, least significant first.
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      body += static_cast<char>(v >> (8 * i));
    }
  };
  put(tag, 2);
  put(channels, 2);
  put(44100, 4);
  // The byte rate is 44100 × blockAlign, for example 176400 for a block of 4.
  put(44100u * blockAlign, 4);
  put(blockAlign, 2);
  put(bits, 2);
  return body;
}

TEST_F(HostWav, MalformedSignalFilesAreRefusedWithTheirReasonAndExit1) {
  // 250 stereo 16-bit frames make a 1000-byte data chunk, the size both "claims 1000 bytes"
  // reasons quote.
  const std::vector<std::uint8_t> good =
      integerWav(2, 16, 250, [](int n, int c) { return n * 7 + c; }).bytes();
  // Cutting 500 bytes from the end leaves 500 of the data chunk's 1000 bytes.
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 500);
  std::vector<std::uint8_t> endless = good;
  // 0xFF in all four bytes gives a claimed size of 4294967295.
  endless[40] = endless[41] = endless[42] = endless[43] = 0xFF; // the data chunk's size
  std::vector<std::uint8_t> empty = integerWav(2, 16, 0, [](int, int) { return 0; }).bytes();
  std::vector<std::uint8_t> partFrame = empty;
  // A claimed 3 bytes are followed by 3 bytes, less than one 4-byte frame, so the file holds no
  // whole sample.
  partFrame[40] = 3;
  partFrame.insert(partFrame.end(), {1, 2, 3});
  // The body is 40 bytes: the 16-byte base, then an extension size of 22, 16 valid bits and a zero
  // channel mask. The sub-format follows: bytes 1 and 0, then fourteen 'x'. The expected reason
  // for it still names format 0x0000.
  std::string extensibleGuid =
      formatBody(0xFFFE, 2, 4, 16) + std::string{22, 0, 16, 0, 0, 0, 0, 0, 1, 0} + std::string(14, 'x');
  // Literals built with std::string and an explicit length (32 and 20) keep their embedded zero
  // bytes. In the "no format chunk" case, the zero after the one-byte LIST body pads the chunk to
  // an even length, as RIFF chunks are.
  const std::vector<MalformedCase> cases = {
      {"empty", {}, "not a WAV file (no RIFF WAVE header)"},
      {"not RIFF", bytesOf("RIFX\x24\0\0\0WAVEfmt "), "not a WAV file (no RIFF WAVE header)"},
      {"cut inside the header", bytesOf("RIFF\x24\0\0\0WAV"), "not a WAV file (no RIFF WAVE header)"},
      {"truncated", truncated, "its \"data\" chunk claims 1000 bytes, but only 500 follow"},
      {"a data chunk longer than the file", endless,
       "its \"data\" chunk claims 4294967295 bytes, but only 1000 follow"},
      {"a short format chunk", withFormat(formatBody(1, 2, 4, 16).substr(0, 14)),
       "its format chunk has 14 bytes, fewer than 16"},
      {"ADPCM", withFormat(formatBody(2, 2, 4, 4)),
       "format 0x0002 with 4 bits is not read (integer PCM of 16, 24 or 32 bits and 32-bit float are)"},
      {"8-bit PCM", withFormat(formatBody(1, 2, 2, 8)),
       "format 0x0001 with 8 bits is not read (integer PCM of 16, 24 or 32 bits and 32-bit float are)"},
      {"64-bit float", withFormat(formatBody(3, 1, 8, 64)),
       "format 0x0003 with 64 bits is not read (integer PCM of 16, 24 or 32 bits and 32-bit float are)"},
      {"an extensible chunk without its extension", withFormat(formatBody(0xFFFE, 2, 4, 16)),
       "its extensible format chunk has 16 bytes, fewer than 40"},
      {"an extensible chunk of an unknown sub-format", withFormat(extensibleGuid),
       "format 0x0000 with 16 bits is not read (integer PCM of 16, 24 or 32 bits and 32-bit float are)"},
      {"no channels", withFormat(formatBody(1, 0, 0, 16)), "it has no channels"},
      {"a block size that does not fit", withFormat(formatBody(1, 2, 3, 16)),
       "its block size of 3 bytes does not fit 2 channels of 16 bits"},
      {"data before the format",
       bytesOf(std::string("RIFF\x20\0\0\0WAVEdata\x04\0\0\0abcdfmt \x10\0\0\0", 32) +
               formatBody(1, 1, 2, 16)),
       "its data chunk comes before its format chunk"},
      {"no data chunk",
       bytesOf(std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20) + formatBody(1, 1, 2, 16)),
       "it has no data chunk"},
      {"no format chunk", bytesOf("RIFF\x12\0\0\0WAVELIST\x01\0\0\0x\0"), "it has no format chunk"},
      {"no samples", empty, "it holds no sample"},
      {"less than one frame", partFrame, "it holds no sample"},
  };
  configureDevices("generic\n");
  const std::string path = file("bad.wav");
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.what);
    tooltest::writeFile(path, c.bytes);
    const ProgramRun run = host({"stream", "--switches", "10", "--signal", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "corvanta-host: " + path + ": " + c.reason + "\n");
    // Nothing reaches standard output: the file is refused before the stream starts.
    EXPECT_EQ(run.out, "");
  }
  // A path that does not exist gets its own message rather than a format reason.
  const std::string missing = file("missing.wav");
  const ProgramRun run = host({"stream", "--signal", missing});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "corvanta-host: cannot open " + missing + "\n");
}

} // namespace
