// kxgallery: one dialog with every control of the toolkit, in several states.
//
// On Linux it runs on the emulated window system and writes pictures of the dialog:
//   kxgallery [OUT_DIR]          toolkit-gallery.png (at rest, the first control focused),
//                                toolkit-gallery-list.png (a list's pop-up open, scrolled),
//                                toolkit-gallery-drag.png (a slider's thumb dragged)
// On Windows (and under Wine) it shows the dialog until it is closed:
//   kxgallery [--close-after MS]
#include <driver/resources/resource_store.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/slider.h>
#include <tools/kxgallery/gallery_dialog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32

namespace {

VOID CALLBACK closeDialog(HWND, UINT, UINT_PTR, DWORD) {
  // The gallery's window is the thread's active one while the dialog runs.
  PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0);
}

} // namespace

int main(int argc, char** argv) {
  std::unique_ptr<KxResourceStore> store = gallery::makeStore();
  gallery::GalleryDialog dialog(store.get(), KxModalDialog::kNoOwner);
  if (argc == 3 && std::strcmp(argv[1], "--close-after") == 0) {
    SetTimer(nullptr, 0, static_cast<UINT>(std::atoi(argv[2])), &closeDialog);
  }
  const int result = dialog.runModal();
  std::printf("kxgallery: the dialog ended with %d\n", result);
  return 0;
}

#else

#include <winapi/include/emu/input_control.h>
#include <winapi/include/emu/kxemu.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

constexpr DWORD kIdleTimeoutMs = 10000;

bool snapshot(HWND window, const std::filesystem::path& file) {
  const kxemu::Picture picture = kxemu::windowPicture(window, true);
  const bool written = picture.width > 0 && kxemu::writePicture(picture, file.string());
  std::printf("kxgallery: %s %s\n", written ? "wrote" : "could not write", file.string().c_str());
  return written;
}

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(out);
  char pattern[] = "/tmp/kxgallery-root-XXXXXX";
  const std::string root = mkdtemp(pattern);
  kxemu::setSystemRoot(root);

  std::unique_ptr<KxResourceStore> store = gallery::makeStore();
  std::atomic<gallery::GalleryDialog*> shown{nullptr};
  std::atomic<DWORD> threadId{0};
  std::thread dialogThread([&] {
    auto* dialog = new gallery::GalleryDialog(store.get(), KxModalDialog::kNoOwner);
    threadId = GetCurrentThreadId();
    shown = dialog;
    dialog->runModal();
    delete dialog;
  });
  while (shown == nullptr) {
    std::this_thread::yield();
  }
  gallery::GalleryDialog* dialog = shown;
  const HWND window = dialog->window();
  const auto idle = [&] { return kxemu::waitForInputIdle(threadId, kIdleTimeoutMs); };
  bool ok = idle() && snapshot(window, out / "toolkit-gallery.png");

  // The sample rate list, opened by its arrow button and scrolled to its chosen item.
  const KxRect& list = dialog->rateList()->bounds();
  kxemu::click(window, POINT{list.right() - list.height / 2, list.centreY()});
  ok = ok && idle() && snapshot(window, out / "toolkit-gallery-list.png");
  kxemu::tapKey(VK_ESCAPE);

  // The balance slider with its thumb held and moved to the right.
  ok = ok && idle();
  const KxRect thumb = dialog->balance()->thumb();
  kxemu::moveMouse(window, POINT{thumb.centreX(), thumb.centreY()});
  kxemu::pressMouse(kxemu::MouseButton::Left);
  kxemu::moveMouse(window, POINT{thumb.centreX() + 70, thumb.centreY()});
  ok = ok && idle() && snapshot(window, out / "toolkit-gallery-drag.png");
  kxemu::releaseMouse(kxemu::MouseButton::Left);

  PostMessageA(window, WM_CLOSE, 0, 0);
  dialogThread.join();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return ok ? 0 : 1;
}

#endif
