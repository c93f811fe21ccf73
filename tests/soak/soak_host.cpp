/*
 * Plays the host's part on its own thread. It creates the driver through COM, streams it, and on a
 * random schedule disturbs it with stop/start and dispose/create loops, recreation, create/release
 * bursts, late or missing outputReady, slow callbacks, kernel request failures and stepped-time
 * phases. An event-book window is opened around each disturbance so the loopback check excuses the
 * audio it spoils. run loops until the deadline, pumping messages, answering reset requests,
 * ending timed disturbances and acting. After every release it compares open handles, running
 * threads and device streams with the counts from before the first driver.
 */
#include "soak_host.h"

#include <driver/host/driver_identity.h>
#include <winapi/include/emu/kxemu.h>
#include <winapi/include/winapi.h>

#include "trace.h"

#include <iterator>

namespace soak {
namespace {

// Nanoseconds per millisecond; nowNs and every deadline here are in nanoseconds.
constexpr std::int64_t kMs = 1'000'000;

// Requests the driver makes when it is created, starts or sets a stream up; 0 is any request.
const std::uint32_t kFailedRequests[] = {
    0,
    kernel::kRequestGetFormat,
    kernel::kRequestStream,
    kernel::kRequestSetTransferLength,
    kernel::kRequestMmeMode,
    kernel::kRequestInterfaceVersion,
    kernel::kRequestDescriptors,
    kernel::kRequestManufacturerName,
    kernel::kRequestGetClockSource,
    kernel::kRequestReadMixerState,
};

std::vector<devsim::DeviceId> presentDevices() {
  std::vector<devsim::DeviceId> present;
  for (const devsim::DeviceInfo& device : devsim::devices()) {
    if (device.present) {
      present.push_back(device.id);
    }
  }
  return present;
}

// Counts devices whose stream info says they stream; after a release any count above zero is
// recorded as left over.
std::size_t streamingDevices() {
  std::size_t streaming = 0;
  for (const devsim::DeviceInfo& device : devsim::devices()) {
    const auto info = devsim::streamInfo(device.id);
    streaming += info && info->streaming ? 1 : 0;
  }
  return streaming;
}

// Writes the chosen mode as a DWORD under kSettingsPath; if the key cannot be created, nothing is
// stored and nothing is reported.
void storePerformanceMode(int mode) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kSettingsPath, &key) != ERROR_SUCCESS) {
    return;
  }
  const DWORD value = static_cast<DWORD>(mode);
  RegSetValueExA(key, "PerformanceMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

} // namespace

SoakHost::SoakHost(EventBook& book, HostStream& stream, ThreadBoard& board, std::uint64_t seed,
                   std::vector<int> performanceModes)
    : book_(book), stream_(stream), board_(board), random_(seed), modes_(std::move(performanceModes)) {}

SoakHost::~SoakHost() = default;

HostFigures SoakHost::figures() const {
  std::lock_guard lock(figuresMutex_);
  return figures_;
}

void SoakHost::doing(const char* activity) {
  board_.doing(slot_, activity);
  trace("host: %s", activity);
}

void SoakHost::fail(const std::string& what) {
  trace("host: FAILURE %s", what.c_str());
  std::lock_guard lock(figuresMutex_);
  figures_.failures.push_back(what);
}

// Returns empty while no switches are expected, while the silence is within limitNs, or when no
// device is present. Taking the max with since measures a fresh start from its own start time, not
// from the last switch of an earlier run.
std::string SoakHost::stuckStream(std::int64_t limitNs) const {
  const std::int64_t since = expectSwitchesSinceNs_.load();
  if (since == 0) {
    return {};
  }
  const std::int64_t last = std::max(since, stream_.lastSwitchNs());
  const std::int64_t silent = nowNs() - last;
  if (silent <= limitNs || presentDevices().empty()) {
    return {};
  }
  return "no buffer switch for " + std::to_string(silent / kMs) +
         " ms while the host streams and a device is present";
}

void SoakHost::pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Only a failed CoCreateInstance returns false. Failures of init or the queries are recorded, yet
// the driver is kept and used with whatever it reported.
bool SoakHost::create() {
  doing("creating the driver through COM");
  if (!modes_.empty()) {
    storePerformanceMode(
        modes_[static_cast<std::size_t>(random_.between(0, static_cast<std::int64_t>(modes_.size()) - 1))]);
  }
  void* object = nullptr;
  const HRESULT result =
      CoCreateInstance(kDriverClassId, nullptr, CLSCTX_INPROC_SERVER, kDriverClassId, &object);
  if (FAILED(result) || object == nullptr) {
    fail("CoCreateInstance failed");
    return false;
  }
  driver_ = static_cast<IASIO*>(object);
  {
    std::lock_guard lock(figuresMutex_);
    ++figures_.creations;
  }
  doing("init");
  if (driver_->init(nullptr) != ASIOTrue) {
    fail("init did not answer ASIOTrue");
  }
  board_.doing(slot_, "asking for channels, sizes and rate");
  std::int32_t minSize = 0;
  std::int32_t maxSize = 0;
  std::int32_t granularity = 0;
  if (driver_->getChannels(&inputs_, &outputs_) != ASE_OK ||
      driver_->getBufferSize(&minSize, &maxSize, &frames_, &granularity) != ASE_OK ||
      driver_->getSampleRate(&rate_) != ASE_OK) {
    fail("getChannels, getBufferSize or getSampleRate failed");
  }
  if (inputs_ < 0 || inputs_ > 8 || outputs_ < 1 || outputs_ > 8 || frames_ < 1 || rate_ <= 0) {
    fail("the driver reports " + std::to_string(inputs_) + " inputs, " + std::to_string(outputs_) +
         " outputs, " + std::to_string(frames_) + " frames at " + std::to_string(rate_) + " Hz");
  }
  // Drawn anew at each creation. While a misbehaviour window is open its mode stays, and
  // endMisbehaviour restores from this value.
  usesOutputReady_ = random_.chance(0.7);
  if (misbehaviourWindow_ < 0) {
    stream_.useOutputReady(usesOutputReady_ ? OutputReadyUse::Inside : OutputReadyUse::NotUsed);
  }
  return true;
}

bool SoakHost::startStream() {
  doing("createBuffers");
  if (stream_.createBuffers(*driver_, inputs_, outputs_, frames_, rate_) != ASE_OK) {
    fail("createBuffers failed");
    return false;
  }
  std::int32_t inputLatency = 0;
  std::int32_t outputLatency = 0;
  // Asked as a host would before starting; the answers are not used.
  driver_->getLatencies(&inputLatency, &outputLatency);
  return startOnly();
}

bool SoakHost::startOnly() {
  doing("start");
  // The Start window is opened before the run begins and closed after start returns, so switches
  // during start are excused.
  const int window = book_.open(Event::Start);
  stream_.beginRun();
  const ASIOError result = driver_->start();
  book_.close(window);
  if (result != ASE_OK) {
    fail("start failed");
    return false;
  }
  // Nonzero from here tells stuckStream that switches are due.
  expectSwitchesSinceNs_ = nowNs();
  std::lock_guard lock(figuresMutex_);
  ++figures_.runs;
  return true;
}

void SoakHost::stopOnly() {
  doing("stop");
  // The run ends and the expectation is cleared before stop, so neither the check nor stuckStream
  // blames a stopping stream.
  stream_.endRun();
  expectSwitchesSinceNs_ = 0;
  driver_->stop();
}

// A failed create skips startStream, leaving driver_ null so the next act tries again.
bool SoakHost::bringUp() { return create() && startStream(); }

void SoakHost::tearDown() {
  if (driver_ == nullptr) {
    return;
  }
  // Some hosts stop and dispose first; others just let go of the driver.
  if (random_.chance(0.7)) {
    stopOnly();
    doing("disposeBuffers");
    driver_->disposeBuffers();
  }
  release();
}

// forgetDriver runs before Release so no late outputReady reaches the released object; endRun
// changes nothing if the run already ended.
void SoakHost::release() {
  stream_.endRun();
  expectSwitchesSinceNs_ = 0;
  stream_.forgetDriver();
  doing("Release");
  driver_->Release();
  driver_ = nullptr;
  {
    std::lock_guard lock(figuresMutex_);
    ++figures_.releases;
  }
  // Every release, also inside bursts and resets, is followed by a leak check.
  checkNothingLeft();
  if (random_.chance(0.2)) {
    // As hosts that unload what they no longer use: the library goes, and comes back with
    // the next creation.
    doing("CoFreeUnusedLibraries");
    CoFreeUnusedLibraries();
  }
}

void SoakHost::checkNothingLeft() {
  board_.doing(slot_, "checking that nothing of the driver is left");
  const std::size_t handles = kxemu::openHandleCount();
  const std::size_t threads = kxemu::runningThreadCount();
  const std::size_t streams = streamingDevices();
  std::lock_guard lock(figuresMutex_);
  ++figures_.leakChecks;
  // The handle baseline is taken right after CoInitialize; any running thread or device stream
  // counts as left over.
  if (handles != baselineHandles_ || threads != 0 || streams != 0) {
    figures_.leaks.push_back("after release " + std::to_string(figures_.releases) + ": " +
                             std::to_string(handles) + " handles open (" + std::to_string(baselineHandles_) +
                             " before the first driver), " + std::to_string(threads) + " threads running, " +
                             std::to_string(streams) +
                             " device streams running; open: " + kxemu::openHandleKinds());
  }
}

void SoakHost::run(std::int64_t deadlineNs) {
  slot_ = board_.join("soak-host");
  doing("starting COM");
  CoInitialize(nullptr);
  baselineHandles_ = kxemu::openHandleCount();
  nextSteppedPhaseNs_ = nowNs() + random_.between(5'000, 20'000) * kMs;
  bringUp();
  nextActionNs_ = nowNs() + random_.between(100, 1000) * kMs;
  // 0 makes the first round of questions happen on the first pass.
  std::int64_t nextQuestionsNs = 0;
  while (nowNs() < deadlineNs) {
    board_.doing(slot_, "dispatching messages");
    pump();
    if (stream_.takeResetRequest()) {
      answerReset();
    }
    if (stream_.takeLatenciesChanged() && driver_ != nullptr) {
      std::int32_t in = 0;
      std::int32_t out = 0;
      driver_->getLatencies(&in, &out);
    }
    const std::int64_t now = nowNs();
    if (misbehaviourWindow_ >= 0 && now >= misbehaviourEndsNs_) {
      endMisbehaviour();
    }
    // endKernelFailures decides itself whether the failures are done.
    if (kernelFailureWindow_ >= 0) {
      endKernelFailures(false);
    }
    if (steppedClock_ && now >= steppedPhaseEndsNs_) {
      endSteppedPhase();
    }
    if (now >= nextActionNs_) {
      act();
      // Measured from the end of act, so a long action does not bring the next one sooner.
      nextActionNs_ = nowNs() + random_.between(300, 2500) * kMs;
    }
    if (now >= nextQuestionsNs) {
      askAround();
      nextQuestionsNs = now + 50 * kMs;
    }
    board_.doing(slot_, "waiting for messages");
    Sleep(2);
  }
  // Timed disturbances are ended and their windows closed before the final teardown; time goes
  // back to real time only after the driver is gone.
  endMisbehaviour();
  endKernelFailures(true);
  tearDown();
  if (steppedClock_) {
    steppedClock_.reset();
    devsim::setClockMode(devsim::ClockMode::RealTime);
  }
  doing("ending COM");
  CoFreeUnusedLibraries();
  CoUninitialize();
  board_.quit(slot_);
}

void SoakHost::act() {
  if (driver_ == nullptr) {
    bringUp();
    return;
  }
  // At most one timed disturbance at a time; stop/start and dispose/create loops may still run
  // during one.
  const bool busy = misbehaviourWindow_ >= 0 || kernelFailureWindow_ >= 0 || steppedClock_ != nullptr;
  //                    stop/start, dispose/create, recreate, create/release, late, never, slow,
  //                    kernel failures, stepped, nothing
  const int weights[] = {10, 10, 8, 8, 4, 3, 5, 6, 2, 10};
  switch (random_.pick(weights)) {
  case 0:
    stopStartLoop();
    break;
  case 1:
    disposeCreateLoop();
    break;
  case 2:
    if (!busy) {
      recreate();
    }
    break;
  case 3:
    if (!busy) {
      createReleaseBurst();
    }
    break;
  case 4:
    // outputReady misbehaviour is chosen only for a host that calls outputReady at all.
    if (!busy && usesOutputReady_) {
      misbehave(Event::OutputReadyLate);
    }
    break;
  case 5:
    if (!busy && usesOutputReady_) {
      misbehave(Event::OutputReadyNever);
    }
    break;
  case 6:
    if (!busy) {
      misbehave(Event::SlowSwitch);
    }
    break;
  case 7:
    if (!busy) {
      resetUnderKernelFailures();
    }
    break;
  case 8:
    if (!busy && nowNs() >= nextSteppedPhaseNs_) {
      beginSteppedPhase();
    }
    break;
  default:
    break;
  }
}

// The window spans the whole release and re-creation; with no driver it only brings one up.
void SoakHost::answerReset() {
  // As a host answers kAsioResetRequest: stop, dispose, release, create, init, createBuffers,
  // start.
  const int window = book_.open(Event::HostReset);
  if (driver_ != nullptr) {
    stopOnly();
    doing("disposeBuffers");
    driver_->disposeBuffers();
    release();
  }
  bringUp();
  book_.close(window);
  std::lock_guard lock(figuresMutex_);
  ++figures_.resetsAnswered;
}

// Repeats step a count drawn between fewest and most, pumping messages between steps so they do
// not pile up.
void SoakHost::repeatInWindow(Event kind, std::int64_t fewest, std::int64_t most,
                              const std::function<void()>& step) {
  const int window = book_.open(kind);
  for (std::int64_t n = random_.between(fewest, most); n > 0; --n) {
    step();
    pump();
  }
  book_.close(window);
}

void SoakHost::stopStartLoop() {
  repeatInWindow(Event::StopStart, 2, 6, [this] {
    stopOnly();
    startOnly();
  });
}

void SoakHost::disposeCreateLoop() {
  repeatInWindow(Event::DisposeCreate, 2, 5, [this] {
    doing("disposeBuffers");
    // The run ends before disposeBuffers; startStream then creates buffers and starts a new run.
    stream_.endRun();
    expectSwitchesSinceNs_ = 0;
    driver_->disposeBuffers();
    startStream();
  });
}

void SoakHost::recreate() {
  repeatInWindow(Event::Recreate, 1, 3, [this] {
    tearDown();
    bringUp();
  });
}

// Between 3 and 25 creations, each questioned and released without ever creating buffers; a failed
// creation is skipped. The stream is brought back before the window closes.
void SoakHost::createReleaseBurst() {
  const int window = book_.open(Event::CreateRelease);
  tearDown();
  for (std::int64_t n = random_.between(3, 25); n > 0; --n) {
    if (create()) {
      askAround();
      release();
    }
    pump();
  }
  bringUp();
  book_.close(window);
}

void SoakHost::misbehave(Event kind) {
  misbehaviourWindow_ = book_.open(kind);
  // Lasts 200 to 1500 ms; run ends it once the time has passed.
  misbehaviourEndsNs_ = nowNs() + random_.between(200, 1500) * kMs;
  if (kind == Event::SlowSwitch) {
    stream_.slowSwitches(true);
  } else {
    stream_.useOutputReady(kind == Event::OutputReadyLate ? OutputReadyUse::Late : OutputReadyUse::Never);
  }
}

void SoakHost::endMisbehaviour() {
  if (misbehaviourWindow_ < 0) {
    return;
  }
  stream_.slowSwitches(false);
  stream_.useOutputReady(usesOutputReady_ ? OutputReadyUse::Inside : OutputReadyUse::NotUsed);
  book_.close(misbehaviourWindow_);
  misbehaviourWindow_ = -1;
}

// Arms each present device with one request code from kFailedRequests, where 0 is any request, to
// fail or be shortened to 0 to 27 bytes 1 to 3 times. Teardown and bring-up then make creation and
// start meet those faults.
void SoakHost::resetUnderKernelFailures() {
  const bool shorten = random_.chance(0.4);
  kernelFailureWindow_ = book_.open(shorten ? Event::ShortReply : Event::RequestFailure);
  doing("arming kernel failures");
  for (const devsim::DeviceId id : presentDevices()) {
    const std::uint32_t code = kFailedRequests[random_.between(0, std::size(kFailedRequests) - 1)];
    const auto times = static_cast<std::uint32_t>(random_.between(1, 3));
    if (shorten) {
      devsim::shortenReplies(id, code, times, static_cast<std::uint32_t>(random_.between(0, 27)));
    } else {
      devsim::failRequests(id, code, times);
    }
  }
  tearDown();
  bringUp();
  kernelFailureEndsNs_ = nowNs() + 3000 * kMs;
}

void SoakHost::endKernelFailures(bool force) {
  // Unless forced, the faults stay until the run has at least 8 switches or 3 seconds have passed
  // since bring-up.
  if (kernelFailureWindow_ < 0 || (!force && stream_.switchesOfRun() < 8 && nowNs() < kernelFailureEndsNs_)) {
    return;
  }
  doing("clearing kernel failures");
  for (const devsim::DeviceId id : presentDevices()) {
    devsim::clearFaults(id);
  }
  // A failure while the driver was made can leave it without the device's channels, as it
  // would on a machine whose kernel driver misbehaved once: a user would reload the driver.
  if (!force && driver_ != nullptr && stream_.loopChannels() < 2) {
    {
      std::lock_guard lock(figuresMutex_);
      ++figures_.crippledRuns;
    }
    tearDown();
    bringUp();
  }
  book_.close(kernelFailureWindow_);
  kernelFailureWindow_ = -1;
}

// The phase is counted, and a Recreate window covers teardown, the clock switch and bring-up. The
// clock mode changes only with the driver released; if stepped time is refused, no stepped clock
// is made and the stream comes back on real time.
void SoakHost::beginSteppedPhase() {
  book_.count(Event::SteppedPhase);
  const int window = book_.open(Event::Recreate);
  tearDown();
  doing("switching to stepped time");
  if (!devsim::setClockMode(devsim::ClockMode::Stepped)) {
    fail("stepped time refused after the driver was released: a device stream still runs");
  } else {
    // The stepped clock's seed comes from the host's own random stream.
    steppedClock_ = std::make_unique<SteppedClock>(book_, board_,
                                                   static_cast<std::uint64_t>(random_.between(0, INT64_MAX)));
    steppedPhaseEndsNs_ = nowNs() + random_.between(3'000, 10'000) * kMs;
  }
  bringUp();
  book_.close(window);
}

void SoakHost::endSteppedPhase() {
  const int window = book_.open(Event::Recreate);
  tearDown();
  doing("switching to real time");
  steppedClock_.reset();
  if (!devsim::setClockMode(devsim::ClockMode::RealTime)) {
    fail("real time refused after the driver was released: a device stream still runs");
  }
  // The next stepped phase may start 20 to 60 s later; the first comes 5 to 20 s after run begins.
  nextSteppedPhaseNs_ = nowNs() + random_.between(20'000, 60'000) * kMs;
  bringUp();
  book_.close(window);
}

// Calls what a host's display would ask for while streaming; every answer is ignored, and
// getChannels just overwrites a and b.
void SoakHost::askAround() {
  if (driver_ == nullptr) {
    return;
  }
  board_.doing(slot_, "asking the driver what a host's display shows");
  ASIOSamples position{};
  ASIOTimeStamp stamp{};
  driver_->getSamplePosition(&position, &stamp);
  std::int32_t a = 0;
  std::int32_t b = 0;
  driver_->getLatencies(&a, &b);
  driver_->getChannels(&a, &b);
  double rate = 0;
  driver_->getSampleRate(&rate);
  driver_->canSampleRate(48000);
  ASIOChannelInfo info{};
  info.channel = 0;
  info.isInput = ASIOTrue;
  driver_->getChannelInfo(&info);
  driver_->future(kAsioCanTimeInfo, nullptr);
}

} // namespace soak
