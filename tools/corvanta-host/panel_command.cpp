#include "panel_command.h"

#include <driver/host/driver_identity.h>
#include <winapi/include/winapi.h>

#include "asio_names.h"
#include "device_survey.h"
#include "loaded_driver.h"
#include "panel_report.h"
#include "settings_snapshot.h"

#if !defined(_WIN32)
#include <winapi/include/emu/input_script.h>

#include "panel_pages.h"
#include "panel_player.h"
#endif

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

constexpr UINT kOpenPanel = WM_APP + 1;
constexpr UINT kPlayerDone = WM_APP + 2;
constexpr const char* kHostClass = "CorvantaHostWindow";

// The host's side of the driver while its panel is open: the buffers a host has created by
// then (so the driver can ask it to reset), and the requests it answered.
std::atomic<int> resetRequests{0};

void bufferSwitch(std::int32_t, ASIOBool) {}

void sampleRateDidChange(ASIOSampleRate) {}

std::int32_t asioMessage(std::int32_t selector, std::int32_t value, void*, double*) {
  switch (selector) {
  case kAsioSelectorSupported:
    return value == kAsioResetRequest || value == kAsioEngineVersion ? 1 : 0;
  case kAsioEngineVersion:
    return 2;
  case kAsioResetRequest:
    // A host answers by unloading and loading the driver again once the call returns.
    ++resetRequests;
    return 1;
  default:
    return 0;
  }
}

ASIOCallbacks callbacks{&bufferSwitch, &sampleRateDidChange, &asioMessage, nullptr};

// The host window's thread runs the panel from its message loop, as a host runs it from a
// menu command; the loop ends once the panel returned and the player (if any) is done.
struct HostWindow {
  IASIO* driver = nullptr;
  ASIOError result = ASE_OK;
  std::atomic<bool> panelReturned{false};
  bool playerDone = true;
  HWND window = nullptr;

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (host != nullptr && (message == kOpenPanel || message == kPlayerDone)) {
      if (message == kOpenPanel) {
        host->result = host->driver->controlPanel();
        host->panelReturned = true;
      } else {
        host->playerDone = true;
      }
      if (host->panelReturned && host->playerDone) {
        PostQuitMessage(0);
      }
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  bool create() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &HostWindow::procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHostClass;
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, kHostClass, "corvanta-host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    if (window != nullptr) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    return window != nullptr;
  }

  ~HostWindow() {
    if (window != nullptr) {
      DestroyWindow(window);
    }
  }

  void runLoop() {
    PostMessageA(window, kOpenPanel, 0, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
};

// Buffers for the first input and the first output, as a host has them while it shows the
// driver's panel.
ASIOError createBuffers(IASIO& driver, std::vector<ASIOBufferInfo>& infos) {
  std::int32_t inputs = 0;
  std::int32_t outputs = 0;
  driver.getChannels(&inputs, &outputs);
  std::int32_t minSize = 0, maxSize = 0, preferred = 0, granularity = 0;
  driver.getBufferSize(&minSize, &maxSize, &preferred, &granularity);
  for (const bool input : {true, false}) {
    if ((input ? inputs : outputs) > 0) {
      ASIOBufferInfo info{};
      info.isInput = input ? ASIOTrue : ASIOFalse;
      infos.push_back(info);
    }
  }
  return driver.createBuffers(infos.data(), static_cast<std::int32_t>(infos.size()), preferred, &callbacks);
}

bool readFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

// The driver loaded, initialised for the host window, given buffers and its panel opened;
// false with a message when the driver refused a step.
bool openPanel(const RegisteredDriver& entry, HostWindow& host, PanelReport& report,
               const std::function<void()>& whileOpen) {
  std::string error;
  const LoadedDriver loaded(entry, error);
  if (loaded.driver() == nullptr) {
    reportCreateFailure(entry, error);
    return false;
  }
  IASIO& driver = *loaded.driver();
  char name[64] = {};
  driver.getDriverName(name);
  report.driverName = name;
  if (driver.init(host.window) == ASIOFalse) {
    char message[128] = {};
    driver.getErrorMessage(message);
    std::fprintf(stderr, "corvanta-host: init failed: %s\n", message);
    return false;
  }
  std::vector<ASIOBufferInfo> infos;
  const ASIOError created = createBuffers(driver, infos);
  if (created != ASE_OK) {
    std::fprintf(stderr, "corvanta-host: createBuffers failed with %s\n", errorName(created));
    return false;
  }
  host.driver = &driver;
  whileOpen();
  driver.disposeBuffers();
  report.result = host.result;
  return true;
}

} // namespace

int runPanel(const RegisteredDriver& entry, const PanelOptions& options) {
  std::string script;
  if (!options.script.empty()) {
    if (!readFile(options.script, script)) {
      std::fprintf(stderr, "corvanta-host: cannot read the script %s\n", options.script.c_str());
      return 1;
    }
  }
#if defined(_WIN32)
  if (!options.script.empty() || !options.pngPrefix.empty()) {
    std::fprintf(stderr,
                 "corvanta-host: --script and --png play the dialog on the emulated window system only; "
                 "here the dialog is shown for you to use\n");
    return 1;
  }
#else
  std::vector<kxemu::InputStep> steps;
  kxemu::InputScriptError scriptError;
  if (!script.empty() && !kxemu::parseInputScript(script, steps, scriptError)) {
    std::fprintf(stderr, "corvanta-host: %s:%d: %s\n", options.script.c_str(), scriptError.line,
                 scriptError.message.c_str());
    return 1;
  }
#endif

  PanelReport report;
  // The survey opens each device and closes it again before the driver opens it.
  report.devicesBefore = surveyDevices();
  SettingsSnapshot before;
  HostWindow host;
  if (!host.create()) {
    std::fprintf(stderr, "corvanta-host: cannot create the host window\n");
    return 2;
  }
  bool played = true;
  const bool opened = openPanel(entry, host, report, [&] {
    // What the driver's construction and init stored is not the panel's doing.
    before = readSettings(kSettingsPath);
#if defined(_WIN32)
    std::fprintf(stderr, "corvanta-host: the control panel is open; what the driver applied follows once it "
                         "is closed\n");
    host.runLoop();
#else
    host.playerDone = false;
    PanelPlayer player({script, steps, options.pngPrefix, panelPages(report.devicesBefore)}, host.window, kPlayerDone,
                       host.panelReturned);
    host.runLoop();
    const PanelPlayed& result = player.result();
    report.pictures = result.pictures;
    if (!result.ok) {
      if (result.line > 0) {
        std::fprintf(stderr, "corvanta-host: %s:%d: %s\n", options.script.c_str(), result.line,
                     result.error.c_str());
      } else {
        std::fprintf(stderr, "corvanta-host: %s\n", result.error.c_str());
      }
      played = false;
    } else if (result.closedByTool) {
      std::fprintf(stderr, "corvanta-host: the script left the control panel open; closed through its window\n");
    } else if (script.empty() && options.pngPrefix.empty()) {
      std::fprintf(stderr, "corvanta-host: no --script or --png: the control panel was opened and closed with "
                           "its OK button\n");
    }
#endif
  });
  if (!opened) {
    return 2;
  }
  // Released: the devices are closed, their models' settings saved.
  report.settings = settingChanges(before, readSettings(kSettingsPath));
  report.devicesAfter = surveyDevices();
  report.resetRequests = resetRequests;
  std::fputs((options.json ? panelJson(report) : panelText(report)).c_str(), stdout);
  if (!played) {
    return 1;
  }
  return report.result == ASE_OK ? 0 : 2;
}
