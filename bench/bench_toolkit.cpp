// The control panel's two costly moments: rebuilding the resource store from a store text
// of the driver's size (20,436 characters in 262 lines), next to the text decoding and LZW
// expansion it consists of; and building and first painting a dialog page of about 60
// controls on the emulated window system.
#include <driver/resources/resource_store.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/picture.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>
#include <kxtools/inc/kxlzw.h>
#include <tools/store-text/store_text_builder.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kStoreTextLength = 20436;
constexpr std::int32_t kLineLength = 78;
constexpr std::int32_t kHeaderWidth = 422;
constexpr std::int32_t kHeaderHeight = 41;

// A header picture: bands of colour with a few light diagonal stripes, bottom-up 32-bit
// pixels.
std::vector<std::uint8_t> headerPixels() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kHeaderWidth * kHeaderHeight * 4));
  for (std::int32_t y = 0; y < kHeaderHeight; ++y) {
    for (std::int32_t x = 0; x < kHeaderWidth; ++x) {
      const bool stripe = ((x + y) / 6) % 32 == 0;
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kHeaderWidth + x) * 4)];
      p[0] = static_cast<std::uint8_t>(stripe ? 230 : 120 + (x / 32) * 8);
      p[1] = static_cast<std::uint8_t>(stripe ? 220 : 60);
      p[2] = static_cast<std::uint8_t>(stripe ? 200 : 30 + y / 4);
    }
  }
  return pixels;
}

// Letters that LZW cannot shorten much, so each one lengthens the text.
std::string letters(std::int32_t n) {
  std::string text;
  std::uint32_t seed = 99;
  for (std::int32_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    text.push_back(static_cast<char>('a' + (seed >> 16) % 26));
  }
  return text;
}

// A store like the driver's: about seventy texts and a header picture, with one more text
// of the length that makes the store text as long as the driver's (or, where no length
// gives exactly that, the first longer).
KxByteBuffer storeText(std::int32_t padding) {
  static const std::vector<std::uint8_t> header = headerPixels();
  StoreTextBuilder builder;
  for (std::uint32_t id = 1; id <= 70; ++id) {
    builder.addString(id, "", ("Control panel text number " + std::to_string(id * 37)).c_str());
  }
  builder.addBitmap(72, "header", kHeaderWidth, kHeaderHeight, header.data());
  builder.addString(100, "padding", letters(padding).c_str());
  return builder.text();
}

KxByteBuffer driverSizedStoreText() {
  std::int32_t low = 0;
  std::int32_t high = 1;
  while (storeText(high).length() < kStoreTextLength) {
    high *= 2;
  }
  while (low < high) {
    const std::int32_t middle = (low + high) / 2;
    if (storeText(middle).length() < kStoreTextLength) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // One letter more can lengthen the text by more than one group: look around for the exact
  // length.
  for (std::int32_t padding = std::max(low - 200, 0); padding < low + 200; ++padding) {
    KxByteBuffer text = storeText(padding);
    if (text.length() == kStoreTextLength) {
      return text;
    }
  }
  return storeText(low);
}

// The text as the generated source hands it over: appended line by line.
KxByteBuffer writtenInLines(const KxByteBuffer& text) {
  KxByteBuffer lines;
  for (std::int32_t at = 0; at < text.length(); at += kLineLength) {
    lines.write(text.data() + at, std::min(kLineLength, text.length() - at));
  }
  return lines;
}

void BM_StoreRebuild(benchmark::State& state) {
  const KxByteBuffer text = driverSizedStoreText();
  for (auto _ : state) {
    KxByteBuffer lines = writtenInLines(text);
    KxResourceStore store;
    benchmark::DoNotOptimize(store.load(lines));
  }
  state.counters["characters"] = text.length();
}
BENCHMARK(BM_StoreRebuild)->Unit(benchmark::kMicrosecond);

void BM_StoreTextDecodeAndExpand(benchmark::State& state) {
  const KxByteBuffer text = driverSizedStoreText();
  for (auto _ : state) {
    KxByteBuffer lines = writtenInLines(text);
    KxByteBuffer written(lines.data(), lines.length());
    KxByteBuffer code;
    code.decodeText(written);
    KxByteBuffer image;
    KxLzw().expand(code, image);
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["characters"] = text.length();
}
BENCHMARK(BM_StoreTextDecodeAndExpand)->Unit(benchmark::kMicrosecond);

std::unique_ptr<KxResourceStore> benchStore() {
  StoreTextBuilder builder;
  for (std::uint32_t id = 1; id <= 40; ++id) {
    builder.addString(id, "", ("Label " + std::to_string(id)).c_str());
  }
  const std::vector<std::uint8_t> header = headerPixels();
  builder.addBitmap(72, "header", kHeaderWidth, kHeaderHeight, header.data());
  KxByteBuffer text = builder.text();
  auto store = std::make_unique<KxResourceStore>();
  store->load(text);
  return store;
}

// The control panel's dialog with its fullest page: a header picture, a tab control, an OK
// button, and on the page eight channel strips (label, fader, two check boxes, a list box)
// among group boxes, labels and radio buttons: 60 controls.
KxModalDialog* buildPanel(KxResourceStore* store) {
  auto* dialog = new KxModalDialog(store, KxModalDialog::kNoOwner, 1, KxRect(91, 60, 424, 312));
  dialog->addChild(new KxPicture(72, KxRect(1, 1, 422, 41)));
  auto* tabs = new KxTabCtrl(KxRect(2, 46, 420, 238));
  KxTabPane* page = tabs->addPane(2);
  tabs->addPane(3);
  tabs->addPane(4);
  for (std::int32_t strip = 0; strip < 8; ++strip) {
    const std::int32_t x = 12 + strip * 50;
    page->addChild(new KxStaticText(5 + strip, KxRect(x, 76, 44, 14)));
    page->addChild(new KxSlider(KxRect(x + 8, 92, 28, 110), 0, 176, true, 16));
    page->addChild(new KxCheckBox(13 + strip, KxRect(x, 206, 46, 16)));
    page->addChild(new KxCheckBox(21 + strip, KxRect(x, 224, 46, 16)));
    page->addChild(new KxListBox(KxRect(x, 244, 46, 18)));
  }
  auto* group = new KxGroupBox(29, KxRect(12, 262, 200, 18));
  group->addChild(new KxRadioButton(30, KxRect(20, 264, 60, 14)));
  group->addChild(new KxRadioButton(31, KxRect(90, 264, 60, 14)));
  page->addChild(group);
  page->addChild(new KxStaticText(32, KxRect(220, 264, 90, 14)));
  page->addChild(new KxStaticText(33, KxRect(310, 264, 90, 14)));
  dialog->addChild(tabs);
  dialog->addChild(new KxButton(3, KxRect(352, 288, 70, 20), true, true));
  return dialog;
}

// Every control of the tree, the list boxes' arrow buttons included.
std::int32_t controlCount(const KxControl& control) {
  std::int32_t count = 1;
  for (std::int32_t i = 0; i < control.childCount(); ++i) {
    count += controlCount(*control.childAt(i));
  }
  return count;
}

void BM_PanelBuildAndFirstPaint(benchmark::State& state) {
  const std::unique_ptr<KxResourceStore> store = benchStore();
  std::int32_t controls = 0;
  for (auto _ : state) {
    std::unique_ptr<KxModalDialog> dialog(buildPanel(store.get()));
    ShowWindow(dialog->window(), SW_SHOWNA);
    UpdateWindow(dialog->window());
    controls = controlCount(*dialog);
  }
  state.counters["controls"] = controls;
}
BENCHMARK(BM_PanelBuildAndFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
