/*
 * Implements a simulated device's life cycle and its request path. connect and disconnect switch
 * present_, bump connection_, and create or drop the DeviceState, parking its descriptor block in
 * spareImage_ between plug-ins. open hands out a KernelFile tagged with the current connection,
 * and ioControl and close compare that tag, so handles from an earlier connection fail or do
 * nothing. ioControl takes injected faults before dispatching to the handler for the request code.
 * Every member here that reads present_ or state_ holds mutex_ while doing so.
 */
#include "device.h"

#include <abi/kernel_access.h>

#include "format_rules.h"
#include "kernel_file.h"
#include "request_handlers.h"

#include <algorithm>

namespace devsim {
namespace {

int kernelClassIndex(const std::vector<GUID>& classes) {
  // The index of the kernel interface class among the profile's classes, or -1 when it is absent.
  // It selects the matching entry of interfacePaths, which makeIdentity builds in the same order.
  const auto found = std::find(classes.begin(), classes.end(), kernel::kInterfaceClass);
  return found == classes.end() ? -1 : static_cast<int>(found - classes.begin());
}

} // namespace

Device::Device(DeviceId id, std::uint32_t serial, Profile profile, const std::atomic<ClockMode>& clock)
    : id_(id), profile_(std::move(profile)),
      identity_(makeIdentity(profile_.id, serial, profile_.interfaceClasses)),
      kernelPathIndex_(kernelClassIndex(profile_.interfaceClasses)), clock_(clock) {}

const std::string& Device::kernelPath() const {
  // A static empty string lets devices without the kernel interface return a reference as well.
  static const std::string none;
  return speaksKernelInterface() ? identity_.interfacePaths[static_cast<std::size_t>(kernelPathIndex_)]
                                 : none;
}

bool Device::present() const {
  std::lock_guard lock(mutex_);
  return present_;
}

void Device::connect() {
  std::lock_guard lock(mutex_);
  if (present_) {
    return;
  }
  present_ = true;
  // connection_ rises on connect, disconnect and reconnectWith. A handle opened at connection 1
  // still carries 1 after an unplug (2) and a replug (3), so it keeps failing.
  ++connection_;
  // spareImage_ is null on the first plug-in, and DeviceState then allocates a fresh block.
  state_ = std::make_unique<DeviceState>(profile_, std::move(spareImage_));
}

void Device::disconnect() {
  std::lock_guard lock(mutex_);
  if (!present_) {
    return;
  }
  present_ = false;
  ++connection_;
  engine_.stop(true);
  // The block is saved before the state is destroyed, so the next connect can reuse it.
  spareImage_ = std::move(state_->image);
  state_.reset();
}

bool Device::reconnectWith(const kernel::StreamFormat& format) {
  std::lock_guard lock(mutex_);
  if (!present_ || !formatSupported(*state_->image, format)) {
    return false;
  }
  ++connection_;
  engine_.stop(true);
  // The old streaming handle's close is now stale and ignored, so the flag is cleared here to let
  // a new streaming open succeed.
  state_->streamingOpen = false;
  state_->format = format;
  // The transfer length is fitted again for the new format.
  state_->transferMs = fittedTransferLength(format, state_->transferMs);
  return true;
}

std::unique_ptr<KernelFile> Device::open(kernel::Handle kind, DWORD& error) {
  std::lock_guard lock(mutex_);
  if (!present_) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // Injected open faults are taken before the busy check, so they hit control and streaming opens
  // alike; a nonzero value is the error to report.
  if (const std::uint32_t injected = faults_.takeForOpen()) {
    error = injected;
    return nullptr;
  }
  if (kind == kernel::Handle::Streaming) {
    if (state_->streamingOpen) {
      error = ERROR_BUSY;
      return nullptr;
    }
    state_->streamingOpen = true;
  }
  return std::make_unique<KernelFile>(shared_from_this(), kind, connection_);
}

bool Device::ioControl(kernel::Handle kind, std::uint32_t connection, RequestContext& request) {
  std::lock_guard lock(mutex_);
  if (!present_ || connection != connection_) {
    return fail(request, ERROR_DEVICE_NOT_CONNECTED);
  }
  const RequestHandler handler = handlerFor(request.code);
  // The handle kind encoded in the code must match the handle, so a streaming request sent on a
  // control handle fails.
  if (!speaksKernelInterface() || !handler || kernel::handleOf(request.code) != kind) {
    return fail(request, ERROR_INVALID_FUNCTION);
  }
  RequestTarget target{profile_, *state_, engine_, clock_.load()};
  // A fault with no reply size fails the request before the handler runs. With a reply size, the
  // handler runs and its reply is cut: 64 bytes with a limit of 10 returns 10. The fault is used
  // up even when the handler then fails.
  const auto fault = faults_.takeForRequest(request.code);
  if (fault && !fault->replyBytes) {
    return fail(request, fault->error);
  }
  const bool ok = handler(target, request);
  if (ok && fault) {
    request.returned = std::min<DWORD>(request.returned, *fault->replyBytes);
  }
  return ok;
}

void Device::close(kernel::Handle kind, std::uint32_t connection) {
  std::lock_guard lock(mutex_);
  // A close from a stale connection is ignored, so an old streaming handle cannot clear the new
  // connection's flag or stop its stream.
  if (kind == kernel::Handle::Streaming && present_ && connection == connection_) {
    state_->streamingOpen = false;
    engine_.stop(false);
  }
}

DeviceInfo Device::info() const {
  std::lock_guard lock(mutex_);
  return {id_,
          profile_.name,
          identity_.instanceId,
          identity_.hardwareIds,
          kernelPath(),
          identity_.interfacePaths,
          profile_.setupClass,
          present_};
}

StreamInfo Device::streamInfo() const {
  std::lock_guard lock(mutex_);
  StreamInfo info;
  // Engine counters are read even while the device is unplugged; the format fields keep their
  // defaults when there is no state.
  const StreamCounters counters = engine_.counters();
  info.streaming = engine_.running();
  info.periods = counters.periods;
  info.streamMs = counters.streamMs;
  info.underrunBytes = counters.underrunBytes;
  info.overrunBytes = counters.overrunBytes;
  info.latencyAllowance = counters.latencyAllowance;
  if (state_) {
    info.format = state_->format;
    info.transferMs = state_->transferMs;
    info.clockSource = state_->clockSource;
    info.mmeMode = state_->mmeMode;
  }
  return info;
}

bool Device::withState(const std::function<void(DeviceState&)>& action) {
  std::lock_guard lock(mutex_);
  if (!present_) {
    return false;
  }
  action(*state_);
  return true;
}

void Device::withFaults(const std::function<void(RequestFaults&)>& action) {
  std::lock_guard lock(mutex_);
  // There is no presence check, and faults_ belongs to the Device, so faults can be set while
  // unplugged and they carry over across plug-ins.
  action(faults_);
}

} // namespace devsim
