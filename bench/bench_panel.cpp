// The control panel on the emulated window system with one simulated device: from the
// host's controlPanel call to the end of the dialog's first paint (store rebuilt, dialog and
// pages built, shown and painted), and each page's first paint after a click on its tab.
// The driver runs on a host thread of its own; the time ends when that thread has handled
// everything and found nothing more to do.
#include <devsim/include/devsim.h>
#include <driver/panel/control_panel_dialog.h>
#include <driver/panel/panel_store.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>
#include <winapi/include/emu/input_control.h>
#include <winapi/include/emu/kxemu.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tests/driver/panel/panel_session.h>

namespace {

using Clock = std::chrono::steady_clock;

// A fresh system root with one device of the profile, and the driver started on it.
struct PanelRig {
  explicit PanelRig(const char* profile) {
    char pattern[] = "/tmp/corvanta-bench-root-XXXXXX";
    root = mkdtemp(pattern);
    kxemu::setSystemRoot(root);
    devsim::reset();
    devsim::setClockMode(devsim::ClockMode::Stepped);
    devsim::plug(profile);
    session = std::make_unique<paneltest::PanelSession>();
  }
  ~PanelRig() {
    session.reset();
    devsim::reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  std::unique_ptr<paneltest::PanelSession> session;
};

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_OpenPanelToFirstPaint(benchmark::State& state) {
  PanelRig rig("generic");
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!rig.session->open()) {
      state.SkipWithError("the control panel did not open");
      break;
    }
    state.SetIterationTime(seconds(start));
    rig.session->pressOk();
    rig.session->result();
  }
}
BENCHMARK(BM_OpenPanelToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same work on the calling thread, without the modal loop and the wake-ups between
// threads: the store rebuilt, the dialog and its pages built, the window shown and painted.
void BM_BuildAndPaintDialog(benchmark::State& state) {
  PanelRig rig("generic");
  rig.session.reset();
  const kxtest::DriverPtr driver = kxtest::makeDriver();
  driver->init(nullptr);
  for (auto _ : state) {
    KxResourceStore store;
    loadPanelStore(store);
    ControlPanelDialog dialog(&store, KxModalDialog::kNoOwner, driver->deviceManager(), driver.get());
    ShowWindow(dialog.window(), SW_SHOW);
    UpdateWindow(dialog.window());
  }
}
BENCHMARK(BM_BuildAndPaintDialog)->Unit(benchmark::kMillisecond);

// Each page's first paint: the dialog open, a click on the page's tab, until idle again. The
// modal loop sleeps while it has nothing to do, so the time includes up to one such sleep
// before the click is seen.
void BM_PageFirstPaint(benchmark::State& state, const char* profile, std::int32_t tab) {
  PanelRig rig(profile);
  for (auto _ : state) {
    if (!rig.session->open()) {
      state.SkipWithError("the control panel did not open");
      break;
    }
    if (tab == 0) {
      // The USB page is on show when the dialog opens: it is chosen again from the next tab.
      rig.session->chooseTab(1);
    }
    KxRect header;
    rig.session->run([&] { header = rig.session->dialog().tabs()->pane(tab)->header(); });
    const auto start = Clock::now();
    kxemu::click(rig.session->window(), POINT{header.centreX(), header.centreY()});
    rig.session->idle();
    state.SetIterationTime(seconds(start));
    rig.session->pressOk();
    rig.session->result();
  }
}
// The same page shown and painted on the host thread itself: what the page costs, without
// the modal loop's idle sleep before it sees the click.
void BM_PageShownInPlace(benchmark::State& state, const char* profile, std::int32_t tab) {
  PanelRig rig(profile);
  if (!rig.session->open()) {
    state.SkipWithError("the control panel did not open");
    return;
  }
  for (auto _ : state) {
    double elapsed = 0;
    rig.session->run([&] {
      KxTabCtrl& tabs = *rig.session->dialog().tabs();
      tabs.selectPane(tab == 0 ? 1 : 0);
      UpdateWindow(rig.session->window());
      const auto start = Clock::now();
      tabs.selectPane(tab);
      UpdateWindow(rig.session->window());
      elapsed = seconds(start);
    });
    state.SetIterationTime(elapsed);
  }
  rig.session->pressOk();
  rig.session->result();
}
BENCHMARK_CAPTURE(BM_PageShownInPlace, Usb, "generic", 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageShownInPlace, Asio, "generic", 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageShownInPlace, About, "generic", 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageShownInPlace, Controls, "mixer", 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageShownInPlace, Orin, "orin-unit4", 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageShownInPlace, Pyxis, "pyxis-1", 3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_PageFirstPaint, Usb, "generic", 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFirstPaint, Asio, "generic", 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFirstPaint, About, "generic", 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFirstPaint, Controls, "mixer", 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFirstPaint, Orin, "orin-unit4", 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFirstPaint, Pyxis, "pyxis-1", 3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
