// corvanta-soak: streams through the driver, created through COM as a host does, on
// simulated devices for a given time while devices come and go, the kernel driver
// misbehaves and the host behaves as awkward hosts do. It fails on lost audio outside the
// faults' windows, a leak after any release of the driver, a call that answers what it must
// not, and (through its watchdog) a hang; crashes and sanitizer reports end it by themselves.
#include <devsim/include/devsim.h>
#include <winapi/include/emu/kxemu.h>
#include <winapi/include/winapi.h>

#include "capture_queue.h"
#include "device_chaos.h"
#include "event_book.h"
#include "host_stream.h"
#include "loopback_check.h"
#include "soak_host.h"
#include "soak_report.h"
#include "thread_board.h"
#include "thread_dump.h"
#include "trace.h"
#include "watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
  double seconds = 600;
  std::uint64_t seed = 1;
  std::string driver;
  std::vector<int> modes = {3, 4, 5};
  double hangSeconds = 60;
  bool trace = false;
};

void usage(std::FILE* out) {
  std::fputs("Usage: corvanta-soak --driver PATH/corvanta.dll [--seconds S] [--seed N] [--modes 3,4,5]\n"
             "                     [--hang-seconds S] [--trace]\n"
             "Streams through the driver, created through COM, on simulated devices for S seconds\n"
             "(default 600) while devices are plugged and unplugged, the kernel driver stalls and\n"
             "fails, and the host misbehaves, all on a schedule drawn from the seed (default 1).\n"
             "The driver is created with a performance mode drawn from --modes each time. A\n"
             "watchdog ends the run when something stays stuck for --hang-seconds (default 60).\n"
             "--trace writes a line per event, host action and loopback change to stderr.\n"
             "Exit status: 0 pass, 1 fail, 2 usage, 3 hang.\n",
             out);
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help") {
      usage(stdout);
      std::exit(0);
    }
    if (name == "--trace") {
      options.trace = true;
      continue;
    }
    if (i + 1 >= argc) {
      return false;
    }
    const std::string value = argv[++i];
    if (name == "--seconds") {
      options.seconds = std::atof(value.c_str());
    } else if (name == "--seed") {
      options.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (name == "--driver") {
      options.driver = value;
    } else if (name == "--hang-seconds") {
      options.hangSeconds = std::atof(value.c_str());
    } else if (name == "--modes") {
      options.modes.clear();
      for (const char* at = value.c_str(); *at != '\0';) {
        char* end = nullptr;
        options.modes.push_back(static_cast<int>(std::strtol(at, &end, 10)));
        at = *end == ',' ? end + 1 : end;
        if (end == at && *end != '\0') {
          return false;
        }
      }
    } else {
      return false;
    }
  }
  return !options.driver.empty() && options.seconds > 0 && options.hangSeconds > 0;
}

// The driver registered in the system as its installer does it: through the library's own
// DllRegisterServer.
bool registerDriver(const std::string& hostPath) {
  std::string path = "Z:" + std::filesystem::absolute(hostPath).string();
  for (char& c : path) {
    c = c == '/' ? '\\' : c;
  }
  const HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    return false;
  }
  using Register = HRESULT(STDMETHODCALLTYPE*)();
  const auto registerServer =
      reinterpret_cast<Register>(reinterpret_cast<void (*)()>(GetProcAddress(library, "DllRegisterServer")));
  const bool registered = registerServer != nullptr && registerServer() == S_OK;
  FreeLibrary(library);
  return registered;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    usage(stderr);
    return 2;
  }
  soak::prepareThreadDump();
  if (options.trace) {
    soak::enableTrace();
  }
  char pattern[] = "/tmp/corvanta-soak-root-XXXXXX";
  const std::string root = mkdtemp(pattern);
  kxemu::setSystemRoot(root);
  if (!registerDriver(options.driver)) {
    std::fprintf(stderr, "corvanta-soak: cannot register %s\n", options.driver.c_str());
    return 2;
  }
  devsim::setClockMode(devsim::ClockMode::RealTime);
  for (const char* profile : {"generic", "generic", "eight-channel"}) {
    devsim::plug(profile);
  }

  soak::ThreadBoard board;
  // Room for a second of switches of the largest buffers.
  soak::CaptureQueue queue(1024, 8 * 1024);
  soak::HostStream stream(queue, options.seed * 4 + 1);
  soak::EventBook book(stream.switches());
  soak::LoopbackCheck check(queue, book, stream.switches(), stream.session(), board);
  soak::SoakHost host(book, stream, board, options.seed * 4 + 2, options.modes);
  const auto hangNs = static_cast<std::int64_t>(options.hangSeconds * 1e9);
  soak::Watchdog watchdog(board, hangNs, [&host, hangNs] { return host.stuckStream(hangNs); });
  const std::int64_t startNs = soak::nowNs();
  {
    soak::DeviceChaos chaos(book, board, options.seed * 4 + 3);
    host.run(startNs + static_cast<std::int64_t>(options.seconds * 1e9));
  }
  check.finish();
  const bool passed =
      soak::printReport({options.seed, (soak::nowNs() - startNs) / 1e9, stream.switches().load(),
                         stream.framesPlayed(), queue.overflows(), book, host.figures(), check.figures()});
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return passed ? 0 : 1;
}
