/*
 * Builds a dialog that shows each toolkit control in its normal, checked and disabled states, and
 * builds the resource store it draws its texts and banner from. makeStore turns the Text ids and
 * the generated banner pixels into store text and loads that into a new KxResourceStore. The
 * GalleryDialog constructor lays the controls out in groups through its add methods, using those
 * ids. The check box and radio handlers then keep the checked states in step as the user clicks.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/picture.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/scroll_bar.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>
#include <tools/kxgallery/gallery_dialog.h>
#include <tools/store-text/store_text_builder.h>

#include <cstdint>
#include <vector>

namespace gallery {

namespace {

// Ids start at 1 and run on without gaps; each one is a key in makeStore's table and is passed to
// the controls as their text.
enum Text : std::int32_t {
  kTitle = 1,
  kOk,
  kCancel,
  kApply,
  kDisabled,
  kChecks,
  kChecked,
  kUnchecked,
  kRadios,
  kFirst,
  kSecond,
  kLabels,
  kLeft,
  kCentred,
  kRight,
  kColoured,
  kWrapped,
  kMixer,
  kClock,
  kInfo,
  kRate,
  kInput,
  kOutput,
};

constexpr std::uint32_t kBanner = 72;
constexpr std::int32_t kBannerWidth = 540;
constexpr std::int32_t kBannerHeight = 36;

// A banner of blue shades with light diagonal stripes, rows bottom-up.
std::vector<std::uint8_t> bannerPixels() {
  // Four bytes per pixel; the fourth byte of each pixel keeps the zero the vector starts with.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kBannerWidth * kBannerHeight * 4));
  for (int row = 0; row < kBannerHeight; ++row) {
    for (int x = 0; x < kBannerWidth; ++x) {
      // Rows are stored bottom-up, so storage row 0 is picture line y = 35, and the gradients and
      // stripes use y.
      const int y = kBannerHeight - 1 - row;
      // Stripes run along diagonals where x + y is constant: 6 units wide, repeating every 48, so
      // x + y from 0 to 5, 48 to 53 and so on are light.
      const bool stripe = ((x + y) / 6) % 8 == 0;
      std::uint8_t* p = &pixels[static_cast<std::size_t>((row * kBannerWidth + x) * 4)];
      // Blue rises from 120 at the left edge to 239 at x = 539, green from 40 to 119, and red
      // grows with y from 20 to 90.
      p[0] = static_cast<std::uint8_t>(stripe ? 230 : 120 + x * 120 / kBannerWidth); // blue
      p[1] = static_cast<std::uint8_t>(stripe ? 220 : 40 + x * 80 / kBannerWidth);   // green
      p[2] = static_cast<std::uint8_t>(stripe ? 200 : 20 + y * 2);                   // red
    }
  }
  return pixels;
}

// The label is created with new and returned to the caller, who hands it on with addChild. The
// alignments 0, 1 and 2 are used here with the left, centred and right labels.
KxStaticText* label(std::int32_t textId, const KxRect& rect, std::int32_t horizontal) {
  auto* text = new KxStaticText(textId, rect);
  text->setHorizontalAlign(horizontal);
  text->setMultiLine(false);
  return text;
}

} // namespace

std::unique_ptr<KxResourceStore> makeStore() {
  StoreTextBuilder builder;
  const struct {
    Text id;
    const char* name;
    const char* text;
  } texts[] = {
      {kTitle, "title", "Toolkit gallery"},
      {kOk, "ok", "OK"},
      {kCancel, "cancel", "Cancel"},
      {kApply, "apply", "Apply"},
      {kDisabled, "disabled", "Disabled"},
      {kChecks, "checks", "Check boxes"},
      {kChecked, "checked", "Checked"},
      {kUnchecked, "unchecked", "Unchecked"},
      {kRadios, "radios", "Radio buttons"},
      {kFirst, "first", "First"},
      {kSecond, "second", "Second"},
      {kLabels, "labels", "Labels"},
      {kLeft, "left", "Left aligned"},
      {kCentred, "centred", "Centred"},
      {kRight, "right", "Right aligned"},
      {kColoured, "coloured", "A label in its own colour"},
      {kWrapped, "wrapped", "A longer label that wraps onto a second line."},
      {kMixer, "mixer", "Mixer"},
      {kClock, "clock", "Clock"},
      {kInfo, "info", "Info"},
      {kRate, "rate", "Sample rate"},
      {kInput, "input", "In"},
      {kOutput, "output", "Out"},
  };
  for (const auto& t : texts) {
    builder.addString(static_cast<std::uint32_t>(t.id), t.name, t.text);
  }
  // The banner is stored under kBanner, the same id the constructor gives the KxPicture, at the
  // same width and height.
  const std::vector<std::uint8_t> banner = bannerPixels();
  builder.addBitmap(kBanner, "banner", kBannerWidth, kBannerHeight, banner.data());
  KxByteBuffer text = builder.text();
  auto store = std::make_unique<KxResourceStore>();
  store->load(text);
  return store;
}

GalleryDialog::GalleryDialog(KxResourceStore* store, HWND owner)
    : KxModalDialog(store, owner, kTitle, KxRect(60, 40, 560, 380)) {
  addChild(new KxPicture(static_cast<std::int32_t>(kBanner), KxRect(10, 8, kBannerWidth, kBannerHeight)));
  // The groups are added in this order, so the banner is the first child and the buttons the last.
  addChecks();
  addRadios();
  addLists();
  addLabels();
  addMixer();
  addButtons();
}

void GalleryDialog::addChecks() {
  auto* group = new KxGroupBox(kChecks, KxRect(10, 52, 170, 96));
  // The boxes are stacked 24 pixels apart at y = 70, 94 and 118, inside the group's rectangle and
  // in the same coordinates.
  auto* checked = new KxCheckBox(kChecked, KxRect(20, 70, 150, 20));
  checked->setChecked(true);
  auto* disabled = new KxCheckBox(kDisabled, KxRect(20, 118, 150, 20));
  disabled->setChecked(true);
  disabled->setEnabled(false);
  group->addChild(checked);
  group->addChild(new KxCheckBox(kUnchecked, KxRect(20, 94, 150, 20)));
  group->addChild(disabled);
  addChild(group);
}

void GalleryDialog::addRadios() {
  auto* group = new KxGroupBox(kRadios, KxRect(190, 52, 170, 96));
  const std::int32_t texts[] = {kFirst, kSecond, kDisabled};
  // The loop fills radios_[0] to radios_[2], which onRadioSelected walks, so it must run before
  // any selection arrives.
  for (int i = 0; i < 3; ++i) {
    radios_[i] = new KxRadioButton(texts[i], KxRect(200, 70 + 24 * i, 150, 20));
    group->addChild(radios_[i]);
  }
  radios_[0]->setChecked(true);
  radios_[2]->setEnabled(false);
  addChild(group);
}

void GalleryDialog::addLabels() {
  auto* group = new KxGroupBox(kLabels, KxRect(10, 250, 350, 96));
  group->addChild(label(kLeft, KxRect(20, 268, 100, 16), 0));
  group->addChild(label(kCentred, KxRect(125, 268, 100, 16), 1));
  group->addChild(label(kRight, KxRect(230, 268, 120, 16), 2));
  KxStaticText* coloured = label(kColoured, KxRect(20, 288, 200, 16), 0);
  coloured->setTextColour(KxColour(0, 0, 160));
  group->addChild(coloured);
  KxStaticText* disabled = label(kDisabled, KxRect(230, 288, 120, 16), 2);
  disabled->setEnabled(false);
  group->addChild(disabled);
  auto* wrapped = new KxStaticText(kWrapped, KxRect(20, 306, 200, 34));
  wrapped->setVerticalAlign(2);
  group->addChild(wrapped);
  addChild(group);
}

void GalleryDialog::addLists() {
  addChild(label(kRate, KxRect(10, 158, 80, 20), 0));
  rateList_ = new KxListBox(KxRect(90, 158, 130, 20));
  const char* rates[] = {"8000 Hz",  "11025 Hz", "16000 Hz", "22050 Hz",  "32000 Hz", "44100 Hz",
                         "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz"};
  for (const char* rate : rates) {
    rateList_->addItem(rate);
  }
  // Index 6 picks "48000 Hz" from the list above.
  rateList_->select(6);
  addChild(rateList_);
  auto* disabledList = new KxListBox(KxRect(230, 158, 130, 20));
  disabledList->addItem("Disabled");
  disabledList->select(0);
  disabledList->setEnabled(false);
  addChild(disabledList);
  balance_ = new KxSlider(KxRect(10, 186, 350, 34), -64, 64, true, 16);
  addChild(balance_);
  auto* scroll = new KxScrollBar(KxRect(10, 226, 350, 16), false);
  scroll->configure(0, 99, 30, 20);
  addChild(scroll);
}

void GalleryDialog::addMixer() {
  auto* tabs = new KxTabCtrl(KxRect(370, 52, 180, 296));
  KxTabPane* mixer = tabs->addPane(kMixer);
  tabs->addPane(kClock);
  KxTabPane* info = tabs->addPane(kInfo);
  info->setEnabled(false);
  // The pane's bounds are read after it is added, and the sliders and labels are placed at offsets
  // from them.
  const KxRect& area = mixer->bounds();
  auto* input = new KxSlider(KxRect(area.x + 20, area.y + 30, 28, 200), 0, 176, true, 16);
  input->setValue(128);
  auto* output = new KxSlider(KxRect(area.x + 70, area.y + 30, 28, 200), 0, 176, true, 16);
  output->setValue(48);
  auto* muted = new KxSlider(KxRect(area.x + 120, area.y + 30, 28, 200), 0, 176, true, 16);
  muted->setValue(96);
  muted->setEnabled(false);
  mixer->addChild(label(kInput, KxRect(area.x + 14, area.y + 8, 40, 16), 1));
  mixer->addChild(label(kOutput, KxRect(area.x + 64, area.y + 8, 40, 16), 1));
  mixer->addChild(label(kDisabled, KxRect(area.x + 104, area.y + 8, 60, 16), 1));
  mixer->addChild(input);
  mixer->addChild(output);
  mixer->addChild(muted);
  addChild(tabs);
}

void GalleryDialog::addButtons() {
  // Among the four buttons only OK and Cancel have one of the two flags set, each a different one.
  addChild(new KxButton(kApply, KxRect(10, 354, 80, 22), false, false));
  auto* disabled = new KxButton(kDisabled, KxRect(100, 354, 80, 22), false, false);
  disabled->setEnabled(false);
  addChild(disabled);
  addChild(new KxButton(kOk, KxRect(370, 354, 85, 22), true, false));
  addChild(new KxButton(kCancel, KxRect(465, 354, 85, 22), false, true));
}

// The box's state is flipped here, so every change notification toggles it once.
void GalleryDialog::onCheckBoxChanged(KxCheckBox* checkBox) { checkBox->setChecked(!checkBox->isChecked()); }

// Exactly one radio stays checked: the one passed in is set and every other one in radios_ is
// cleared, the disabled third one included.
void GalleryDialog::onRadioSelected(KxRadioButton* radioButton) {
  for (KxRadioButton* radio : radios_) {
    radio->setChecked(radio == radioButton);
  }
}

} // namespace gallery
