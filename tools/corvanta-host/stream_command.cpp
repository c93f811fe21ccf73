/*
 * Drives one streaming run from start to verdict. runStream loads the driver and settles the
 * channels, buffer size, rate and sample type, then builds the test signal and a StreamSession
 * plan sized from the expected switch count. It creates the buffers, starts the driver and pumps
 * the thread's messages until enough switches have come or the time is up, then stops the driver
 * and disposes the buffers. From what the session kept, it derives the interval statistics and one
 * loopback check per input that hears a played output, and can write the inputs to a WAV file. It
 * then prints text or JSON and picks the exit status from the pass and starving helpers.
 */
#include "stream_command.h"

#include <winapi/include/winapi.h>

#include "asio_names.h"
#include "json_text.h"
#include "loaded_driver.h"
#include "simulator_control.h"
#include "stream_analysis.h"
#include "stream_session.h"
#include "test_signal.h"
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

// Only the integer types have a width here; any other type gives 0, which runStream rejects as no
// usable format before any code divides by it.
std::int32_t bytesOfType(ASIOSampleType type) {
  switch (type) {
  case ASIOSTInt16LSB:
  case ASIOSTInt16MSB:
    return 2;
  case ASIOSTInt24LSB:
  case ASIOSTInt24MSB:
    return 3;
  case ASIOSTInt32LSB:
  case ASIOSTInt32MSB:
    return 4;
  default:
    return 0;
  }
}

// Filled step by step by runStream, then read by both printers and by the verdict helpers below.
struct RunResult {
  std::string driverName;
  double rate = 0;
  std::int32_t frames = 0;
  std::int32_t inputs = 0;
  std::int32_t outputs = 0;
  ASIOSampleType type = 0;
  std::int32_t inputLatency = 0;
  std::int32_t outputLatency = 0;
  std::int64_t switches = 0;
  double elapsedSeconds = 0;
  std::int64_t samplePosition = 0;
  std::int64_t outputReadyRefusals = 0;
  IntervalStats intervals;
  std::vector<SimulatorControl::DeviceStreamCounters> devices;
  std::vector<LoopbackResult> loopback;
  std::string recorded;
};

// The simulated device played silence or dropped captured frames while the host streamed:
// the machine did not keep up, which no driver can hide from a bit-exact check.
bool deviceStarved(const RunResult& r) {
  // A single device with any underrun or overrun is enough; an empty device list counts as not
  // starved.
  return std::any_of(r.devices.begin(), r.devices.end(), [](const SimulatorControl::DeviceStreamCounters& d) {
    return d.underrunBytes > 0 || d.overrunBytes > 0;
  });
}

// A failed check that a machine keeping up would have passed: the device starved while there
// was a sounding signal to compare. Nothing to compare, or silence, fails on any machine. (Each
// input's line tells whether its signal came back bit-exact after every gap the starving left.)
bool failedForStarving(const RunResult& r) {
  // An empty loopback list gives false, so a stream with no input hearing a played output ends
  // with exit 3, not 4.
  return deviceStarved(r) && !r.loopback.empty() &&
         std::none_of(r.loopback.begin(), r.loopback.end(), [](const LoopbackResult& l) { return l.silent; });
}

// Needs at least one checked input, and every input must be found, have no mismatching frame and
// have compared at least one frame; an empty list fails.
bool loopbackPassed(const RunResult& r) {
  return !r.loopback.empty() &&
         std::all_of(r.loopback.begin(), r.loopback.end(),
                     [](const LoopbackResult& l) { return l.found && l.mismatches == 0 && l.compared > 0; });
}

// The attribute lets the compiler check each call's arguments against its format string.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void printText(const RunResult& r, bool expectLoopback) {
  say("Driver          %s\n", r.driverName.c_str());
  say("Stream          %.0f Hz, %d frames, %d in, %d out, %s\n", r.rate, r.frames, r.inputs, r.outputs,
      sampleTypeName(r.type));
  say("Latencies       %d in, %d out (frames)\n", r.inputLatency, r.outputLatency);
  // The elapsed time runs from the first kept switch to the last, so N switches span N - 1
  // periods, hence the + 1. At 48000 Hz, 256 frames and 1.0 s this is 187.5 + 1, printed as 189.
  say("Switches        %lld in %.3f s (expected about %.0f)\n", static_cast<long long>(r.switches),
      r.elapsedSeconds, r.elapsedSeconds * r.rate / r.frames + 1);
  if (r.switches > 0) {
    // The product is the position the last switch would have if the first switch were at frame 0;
    // for example 100 switches of 256 frames give 99 x 256 = 25344.
    say("Sample position %lld frames after the last switch (%lld switches x %d = %lld)\n",
        static_cast<long long>(r.samplePosition), static_cast<long long>(r.switches - 1), r.frames,
        static_cast<long long>((r.switches - 1) * r.frames));
  } else {
    // With no switch, switches - 1 would be -1, so only the raw position is shown.
    say("Sample position %lld frames (the driver called no bufferSwitch)\n",
        static_cast<long long>(r.samplePosition));
  }
  const IntervalStats& s = r.intervals;
  say("Intervals       nominal %.1f us: min %.1f, mean %.1f, max %.1f, stddev %.1f; %lld longer than twice "
      "nominal\n",
      s.nominalUs, s.minUs, s.meanUs, s.maxUs, s.stddevUs, static_cast<long long>(s.late));
  say("Histogram       (interval / nominal: count)\n");
  for (const auto& bin : s.histogram) {
    say("  %-12s %lld\n", bin.label.c_str(), static_cast<long long>(bin.count));
  }
  if (!s.longestGaps.empty()) {
    say("Longest gaps    ");
    // Only the first five are printed; the JSON form lists every gap.
    for (std::size_t i = 0; i < s.longestGaps.size() && i < 5; ++i) {
      say("%s%.1f us", i == 0 ? "" : ", ", s.longestGaps[i].us);
    }
    say("\n");
  }
  for (const auto& d : r.devices) {
    say("Device id %-5u %llu transfer periods; %llu bytes played short (underrun), %llu captured bytes lost "
        "(overrun)\n",
        d.device, static_cast<unsigned long long>(d.periods),
        static_cast<unsigned long long>(d.underrunBytes), static_cast<unsigned long long>(d.overrunBytes));
  }
  if (r.outputReadyRefusals > 0) {
    say("outputReady     ASE_NotPresent %lld time(s) (the first call tells the driver the host uses it)\n",
        static_cast<long long>(r.outputReadyRefusals));
  }
  // Silent comes first because a silent signal is also never found, and its own message says why;
  // the later branches run only once the signal was found.
  for (const LoopbackResult& l : r.loopback) {
    if (l.silent) {
      say("Loopback        input %d <- output %d: the played signal is silent throughout, so nothing can be "
          "found in the recording\n",
          l.input, l.output);
    } else if (!l.found) {
      say("Loopback        input %d <- output %d: the played signal did not come back\n", l.input, l.output);
    } else if (l.mismatches == 0) {
      say("Loopback        input %d <- output %d: lag %lld frames, %lld samples compared, 0 differ "
          "(bit-exact)\n",
          l.input, l.output, static_cast<long long>(l.lag), static_cast<long long>(l.compared));
    } else if (l.cameBack) {
      say("Loopback        input %d <- output %d: lag %lld frames, %lld samples compared, bit-exact outside "
          "%lld "
          "gaps of %lld frames\n",
          l.input, l.output, static_cast<long long>(l.lag), static_cast<long long>(l.compared),
          static_cast<long long>(l.gaps), static_cast<long long>(l.mismatches));
    } else {
      say("Loopback        input %d <- output %d: lag %lld frames, %lld samples compared, %lld differ in "
          "%lld "
          "gaps, after the last the signal did not come back\n",
          l.input, l.output, static_cast<long long>(l.lag), static_cast<long long>(l.compared),
          static_cast<long long>(l.mismatches), static_cast<long long>(l.gaps));
    }
  }
  if (!r.recorded.empty()) {
    say("Recording       %s\n", r.recorded.c_str());
  }
  // An empty list also makes the verdict below FAIL, so this line explains the failure.
  if (expectLoopback && r.loopback.empty()) {
    say("Loopback        nothing to compare: no input of this stream brings back an output it plays\n");
  }
  if (expectLoopback) {
    // A starved device only changes the wording of a failure; a pass is decided by loopbackPassed
    // alone.
    say("Loopback check  %s\n", loopbackPassed(r) ? "PASS"
                                : failedForStarving(r)
                                    ? "FAIL (the device ran short: the machine did not keep up)"
                                    : "FAIL");
  }
}

// Carries every field of the run, with all the longest gaps rather than five; the two verdict
// fields appear only when a loopback is expected, and recording is an empty string when nothing
// was written.
void printJson(const RunResult& r, bool expectLoopback) {
  JsonDocument run = {{"driver", r.driverName},
                      {"rate", r.rate},
                      {"bufferSize", r.frames},
                      {"inputs", r.inputs},
                      {"outputs", r.outputs},
                      {"sampleType", sampleTypeName(r.type)},
                      {"inputLatency", r.inputLatency},
                      {"outputLatency", r.outputLatency},
                      {"switches", r.switches},
                      {"elapsedSeconds", r.elapsedSeconds},
                      {"samplePosition", r.samplePosition},
                      {"outputReadyRefusals", r.outputReadyRefusals}};
  JsonDocument intervals = {{"nominalUs", r.intervals.nominalUs}, {"minUs", r.intervals.minUs},
                            {"meanUs", r.intervals.meanUs},       {"maxUs", r.intervals.maxUs},
                            {"stddevUs", r.intervals.stddevUs},   {"late", r.intervals.late}};
  intervals["longestGaps"] = JsonDocument::array();
  for (const auto& gap : r.intervals.longestGaps) {
    intervals["longestGaps"].push_back({{"endNs", gap.endNs}, {"us", gap.us}});
  }
  intervals["histogram"] = JsonDocument::array();
  for (const auto& bin : r.intervals.histogram) {
    intervals["histogram"].push_back({{"ratio", bin.label}, {"count", bin.count}});
  }
  run["intervals"] = std::move(intervals);
  run["devices"] = JsonDocument::array();
  for (const auto& d : r.devices) {
    run["devices"].push_back({{"device", d.device},
                              {"periods", d.periods},
                              {"underrunBytes", d.underrunBytes},
                              {"overrunBytes", d.overrunBytes}});
  }
  run["loopback"] = JsonDocument::array();
  for (const LoopbackResult& l : r.loopback) {
    run["loopback"].push_back({{"input", l.input},
                               {"output", l.output},
                               {"found", l.found},
                               {"silent", l.silent},
                               {"lag", l.lag},
                               {"compared", l.compared},
                               {"mismatches", l.mismatches},
                               {"firstMismatch", l.firstMismatch},
                               {"gaps", l.gaps},
                               {"cameBack", l.cameBack}});
  }
  if (expectLoopback) {
    run["loopbackPassed"] = loopbackPassed(r);
    run["deviceStarved"] = deviceStarved(r);
  }
  run["recording"] = r.recorded;
  // The whole run is printed as one document followed by a newline.
  std::fputs((jsonText(run) + "\n").c_str(), stdout);
}

// Interleaves the per-channel recordings into frames of the WAV file, each input one channel at
// the stream's sample width.
bool writeRecording(const std::string& path, const StreamSession& session, const RunResult& r,
                    std::string& why) {
  WavData wav;
  wav.channels = r.inputs;
  // A fractional rate is truncated to whole hertz.
  wav.rate = static_cast<std::int32_t>(r.rate);
  const std::int32_t bytes = bytesOfType(r.type);
  wav.bits = bytes * 8;
  std::int64_t frames = 0;
  // The first channel seeds the frame count and every later one can only lower it. With 2-byte
  // samples, channels of 1000 and 998 bytes give 500 and 499, so 499 frames are written.
  for (std::int32_t c = 0; c < r.inputs; ++c) {
    frames = c == 0 ? static_cast<std::int64_t>(session.recording(c).size()) / bytes
                    : std::min(frames, static_cast<std::int64_t>(session.recording(c).size()) / bytes);
  }
  wav.samples.resize(static_cast<std::size_t>(frames * r.inputs * bytes));
  for (std::int64_t f = 0; f < frames; ++f) {
    for (std::int32_t c = 0; c < r.inputs; ++c) {
      const std::uint8_t* from = session.recording(c).data() + f * bytes;
      // Sample c of frame f lands at byte (f * inputs + c) * bytes; with 2 inputs and 3-byte
      // samples, frame 3 channel 1 starts at byte 21.
      std::copy(from, from + bytes, wav.samples.begin() + (f * r.inputs + c) * bytes);
    }
  }
  return writeWav(path, wav, why);
}

// Runs the message loop of the host's thread (the driver's device window lives there)
// until the session has its switches or the time is up.
void pumpUntil(const StreamSession& session, std::int64_t switches, double seconds) {
  const std::int64_t deadline = performanceCounterNs() + static_cast<std::int64_t>(seconds * 1e9);
  // A switch target of 0 means the run is timed only.
  while (performanceCounterNs() < deadline && (switches == 0 || session.switches() < switches)) {
    MSG message;
    // The queue is drained in full before each pause so that the driver's window messages are not
    // held back.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // The loop wakes every couple of milliseconds, so a few switches past the target can arrive
    // before it notices; only maxSwitches of them are kept.
    Sleep(2);
  }
}

} // namespace

int runStream(const RegisteredDriver& entry, const StreamOptions& options) {
  std::string error;
  const LoadedDriver loaded(entry, error);
  IASIO* driver = loaded.driver();
  // A null driver means creation failed and error holds the reason.
  if (driver == nullptr) {
    reportCreateFailure(entry, error);
    return 2;
  }
  RunResult r;
  char name[64] = {};
  driver->getDriverName(name);
  r.driverName = name;
  driver->init(nullptr);
  std::int32_t inputs = 0;
  std::int32_t outputs = 0;
  driver->getChannels(&inputs, &outputs);
  // A negative option takes every channel; otherwise the count is capped at what the driver has,
  // so asking for 8 inputs of 2 gives 2.
  r.inputs = options.inputs < 0 ? inputs : std::min(options.inputs, inputs);
  r.outputs = options.outputs < 0 ? outputs : std::min(options.outputs, outputs);
  std::int32_t minSize = 0, maxSize = 0, preferred = 0, granularity = 0;
  driver->getBufferSize(&minSize, &maxSize, &preferred, &granularity);
  // A size of 0 or less falls back to the driver's preferred size.
  r.frames = options.bufferSize > 0 ? options.bufferSize : preferred;
  // The rate is set only when one was asked for; the rate actually used is read back afterwards
  // either way.
  if (options.rate > 0 && driver->setSampleRate(options.rate) != ASE_OK) {
    std::fprintf(stderr, "corvanta-host: the driver cannot run at %.0f Hz\n", options.rate);
    return 2;
  }
  driver->getSampleRate(&r.rate);
  ASIOChannelInfo info{};
  info.channel = 0;
  // One type is read for the whole stream: from input 0 when there are inputs, otherwise from
  // output 0.
  info.isInput = r.inputs > 0 ? ASIOTrue : ASIOFalse;
  driver->getChannelInfo(&info);
  r.type = info.type;
  const std::int32_t sampleBytes = bytesOfType(r.type);
  if (sampleBytes == 0 || r.rate <= 0 || r.frames <= 0) {
    std::fprintf(stderr, "corvanta-host: the driver reports no usable format (type %s)\n",
                 sampleTypeName(r.type));
    return 2;
  }

  // Refused before streaming so that a run with nothing to record does not waste its time.
  if (!options.record.empty() && r.inputs == 0) {
    std::fprintf(stderr, "corvanta-host: nothing to record to %s: the stream has no inputs\n",
                 options.record.c_str());
    return 1;
  }
  std::unique_ptr<TestSignal> signal;
  // Any value other than sine is taken as the path of a WAV file to play.
  if (options.signal == "sine") {
    signal = makeSine(r.outputs, static_cast<std::int32_t>(r.rate), sampleBytes * 8);
  } else if (signal = makeWavSignal(options.signal, sampleBytes * 8, error); !signal) {
    std::fprintf(stderr, "corvanta-host: %s\n", error.c_str());
    return 1;
  }
  StreamSession::Plan plan;
  plan.inputs = r.inputs;
  plan.outputs = r.outputs;
  plan.frames = r.frames;
  plan.sampleBytes = sampleBytes;
  plan.useOutputReady = options.outputReady;
  plan.busyMs = options.busyMs;
  const double expected =
      options.switches > 0 ? static_cast<double>(options.switches) : options.seconds * r.rate / r.frames;
  // Sizes everything the session preallocates. A 5 s run at 48000 Hz and 256 frames expects 937.5
  // switches, so 1171 + 64 = 1235 are kept at most.
  plan.maxSwitches = static_cast<std::int64_t>(expected * 1.25) + 64;
  plan.signal = signal.get();
  StreamSession session(*driver, plan);
  if (const ASIOError result = session.createBuffers(); result != ASE_OK) {
    std::fprintf(stderr, "corvanta-host: createBuffers failed with %s\n", errorName(result));
    return 2;
  }
  // Read once the buffers exist, with the buffer size now set.
  driver->getLatencies(&r.inputLatency, &r.outputLatency);
  if (const ASIOError result = driver->start(); result != ASE_OK) {
    std::fprintf(stderr, "corvanta-host: start failed with %s\n", errorName(result));
    // The buffers were created, so they are released before giving up.
    driver->disposeBuffers();
    return 2;
  }
  // A switch-count run gets twice its nominal duration plus 5 s; 1000 switches of 256 frames at
  // 48000 Hz give 5.33 x 2 + 5 = 15.7 s.
  const double limit = options.switches > 0 ? options.switches * r.frames / r.rate * 2 + 5 : options.seconds;
  pumpUntil(session, options.switches, limit);
  // The device's counts while the host streamed: stop lets the device run on for a while
  // with nothing more to play.
  r.devices = SimulatorControl::streamCounters();
  driver->stop();
  ASIOSamples position{};
  ASIOTimeStamp stamp{};
  driver->getSamplePosition(&position, &stamp);
  // Joins the two 32-bit halves into one 64-bit frame position.
  r.samplePosition = (static_cast<std::int64_t>(position.hi) << 32) | position.lo;
  driver->disposeBuffers();

  // Read only after stop and disposeBuffers.
  r.switches = session.switches();
  r.outputReadyRefusals = session.outputReadyRefusals();
  const auto& times = session.switchTimes();
  // Fewer than two kept switches leave no span to measure, so elapsed is 0.
  r.elapsedSeconds = times.size() > 1 ? static_cast<double>(times.back() - times.front()) / 1e9 : 0;
  // The nominal period in microseconds: 256 frames at 48000 Hz give 5333.3 us.
  r.intervals = intervalStats(times, r.frames * 1e6 / r.rate);
  // A loopback device brings output c modulo its outputs back on input c; an input whose
  // output this stream does not play has nothing to show.
  const std::int64_t played = static_cast<std::int64_t>(times.size()) * r.frames;
  // The modulo uses the driver's full output count, and the outputs > 0 test avoids dividing by
  // zero. With 2 driver outputs of which 1 is played, inputs 0 and 2 are checked, while inputs 1
  // and 3 hear output 1 and are skipped.
  for (std::int32_t c = 0; c < r.inputs && outputs > 0; ++c) {
    if (c % outputs < r.outputs) {
      r.loopback.push_back(checkLoopback(session.recording(c), sampleBytes, *signal, c, c % outputs, played,
                                         static_cast<std::int32_t>(r.rate)));
    }
  }
  // A failed write exits with 1 before anything is printed.
  if (!options.record.empty()) {
    if (!writeRecording(options.record, session, r, error)) {
      std::fprintf(stderr, "corvanta-host: %s\n", error.c_str());
      return 1;
    }
    r.recorded = options.record;
  }
  if (options.json) {
    printJson(r, options.expectLoopback);
  } else {
    printText(r, options.expectLoopback);
  }
  // Without an expected loopback, any run that got this far exits 0.
  if (!options.expectLoopback || loopbackPassed(r)) {
    return 0;
  }
  return failedForStarving(r) ? 4 : 3;
}
