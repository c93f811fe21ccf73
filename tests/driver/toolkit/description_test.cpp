// Control descriptions: every kind the factory creates reads back to the same bytes, the
// kinds it does not create yield nothing, and truncated or hostile bytes give a defined
// result.
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/button.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/control_factory.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/picture.h>
#include <driver/toolkit/popup_list.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/scroll_bar.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>
#include <tools/store-text/store_text_builder.h>

#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using toolkittest::makeTestStore;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One store, built on the first call and kept until the program ends, shared by every test that
// needs the test texts.
KxResourceStore& store() {
  static std::unique_ptr<KxResourceStore> shared = makeTestStore();
  return *shared;
}

// Copies out the bytes that writeDescription produces, the same form that createFromDescription
// reads.
Bytes describe(const KxControl& control) {
  KxByteBuffer out;
  control.writeDescription(out);
  return Bytes(out.data(), out.data() + out.length());
}

std::unique_ptr<KxControl> create(Bytes& bytes, KxResourceStore* withStore = nullptr) {
  KxByteBuffer in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // The factory's result may be null; the unique_ptr frees the whole tree when the test ends.
  return std::unique_ptr<KxControl>(createFromDescription(withStore, in, KxModalDialog::kNoOwner));
}

// Counts levels: a leaf gives 1, and a control whose deepest child is a leaf gives 2.
std::int32_t treeDepth(const KxControl& control) {
  std::int32_t deepest = 0;
  for (std::int32_t i = 0; i < control.childCount(); ++i) {
    deepest = std::max(deepest, treeDepth(*control.childAt(i)));
  }
  return deepest + 1;
}

// A group box holding a static text and a disabled live slider from -20 to 300 in steps of 7; it
// is used as a case of its own and inside the second tab pane.
KxGroupBox* groupWithChildren() {
  auto* group = new KxGroupBox(toolkittest::kGroup, KxRect(4, 5, 200, 100));
  auto* text = new KxStaticText(toolkittest::kOption, KxRect(10, 20, 80, 14));
  text->setHorizontalAlign(2);
  text->setVerticalAlign(0);
  group->addChild(text);
  auto* slider = new KxSlider(KxRect(100, 20, 28, 85), -20, 300, true, 7);
  slider->setEnabled(false);
  group->addChild(slider);
  return group;
}

// The first pane holds a button and the second a nested group, so a tab description carries
// several levels of children.
KxTabCtrl* tabsWithPanes() {
  auto* tabs = new KxTabCtrl(KxRect(2, 46, 300, 200));
  KxTabPane* first = tabs->addPane(toolkittest::kOk);
  first->addChild(new KxButton(toolkittest::kApply, KxRect(20, 80, 70, 20), false, false));
  KxTabPane* second = tabs->addPane(toolkittest::kCancel);
  second->addChild(groupWithChildren());
  return tabs;
}

struct KindCase {
  const char* name;
  std::function<KxControl*()> build;
};

// One entry for each kind the factory creates; entry 9, the modal dialog, is also used by the
// truncation and store tests, so the order matters.
const KindCase kCreatableKinds[] = {
    {"Button", [] { return new KxButton(toolkittest::kOk, KxRect(1, 2, 70, 20), true, false); }},
    {"CheckBox",
     [] {
       auto* box = new KxCheckBox(toolkittest::kOption, KxRect(1, 2, 100, 16));
       // States that differ from the defaults, such as checked here or hidden below, give the
       // round trip something to keep.
       box->setChecked(true);
       return box;
     }},
    {"RadioButton",
     [] {
       auto* radio = new KxRadioButton(0, KxRect(1, 2, 100, 16));
       radio->setVisible(false);
       return radio;
     }},
    {"TabCtrl", [] { return tabsWithPanes(); }},
    {"TabPane",
     [] {
       auto* pane = new KxTabPane(toolkittest::kGroup, KxRect(0, 0, 50, 50));
       pane->addChild(new KxCheckBox(0, KxRect(1, 1, 20, 10)));
       return pane;
     }},
    {"GroupBox", [] { return groupWithChildren(); }},
    {"ListBox",
     [] {
       auto* list = new KxListBox(KxRect(10, 10, 120, 20));
       list->addItem("44100 Hz");
       // An empty item and a selection on the last item test that both survive being read back.
       list->addItem("");
       list->addItem("96000 Hz");
       list->select(2);
       return list;
     }},
    {"StaticText",
     [] {
       auto* text = new KxStaticText(toolkittest::kTitle, KxRect(3, 4, 50, 12));
       text->setVerticalAlign(2);
       text->setHorizontalAlign(1);
       text->design().name = "label";
       text->design().headerFile = "label.h";
       return text;
     }},
    {"Slider",
     [] {
       // The two extremes of a 16-bit range, with a large step.
       auto* slider = new KxSlider(KxRect(5, 5, 150, 30), -32768, 32767, true, 4096);
       slider->setValue(1000);
       return slider;
     }},
    {"ModalDialog",
     [] {
       auto* dialog = new KxModalDialog(&store(), KxModalDialog::kNoOwner, toolkittest::kTitle,
                                        KxRect(91, 60, 424, 312));
       // The font differs from the defaults in height, bold and underline, so the dialog's font
       // has to be written out and read back.
       KxFont font;
       font.setHeight(11);
       font.setBold(false);
       font.setUnderline(true);
       dialog->setFont(font);
       dialog->addChild(tabsWithPanes());
       dialog->addChild(new KxButton(toolkittest::kOk, KxRect(352, 288, 70, 20), true, true));
       dialog->addChild(new KxListBox(KxRect(10, 260, 100, 20)));
       return dialog;
     }},
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class CreatableKinds : public testing::TestWithParam<KindCase> {};

// Names the cases after their `name` field.
struct CaseName {
  std::string operator()(const testing::TestParamInfo<KindCase>& param) const { return param.param.name; }
};

} // namespace

// Describing, reading back and describing again has to give identical bytes, and the reader has to
// use up the whole description.
TEST_P(CreatableKinds, ReadBackToTheSameBytes) {
  std::unique_ptr<KxControl> original(GetParam().build());
  Bytes first = describe(*original);
  KxByteBuffer in(first.data(), static_cast<std::int32_t>(first.size()));
  std::unique_ptr<KxControl> copy(createFromDescription(&store(), in, KxModalDialog::kNoOwner));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(in.atEnd()) << in.remaining() << " bytes not read";
  EXPECT_EQ(copy->kindCode(), original->kindCode());
  EXPECT_EQ(copy->id(), original->id());
  EXPECT_EQ(copy->bounds(), original->bounds());
  EXPECT_EQ(describe(*copy), first);
}

// CaseName makes each instance's suffix the entry's name, such as Slider.
INSTANTIATE_TEST_SUITE_P(Kinds, CreatableKinds, testing::ValuesIn(kCreatableKinds), CaseName{});

TEST(ControlDescription, KeepsTheStoredIdsAndDoesNotAdvanceTheCounter) {
  std::unique_ptr<KxControl> group(groupWithChildren());
  Bytes bytes = describe(*group);
  // The two probes surround the read and their ids differ by exactly one, so reading took no id
  // from the counter and the copies keep the ids stored in the bytes.
  const KxGroupBox probeBefore(0, KxRect());
  std::unique_ptr<KxControl> copy = create(bytes);
  const KxGroupBox probeAfter(0, KxRect());
  EXPECT_EQ(probeAfter.id(), probeBefore.id() + 1);
  ASSERT_EQ(copy->childCount(), 2);
  EXPECT_EQ(copy->childAt(0)->id(), group->childAt(0)->id());
  EXPECT_EQ(copy->childAt(1)->parent(), copy.get());
  const auto* slider = static_cast<const KxSlider*>(copy->childAt(1));
  EXPECT_EQ(slider->minimum(), -20);
  EXPECT_EQ(slider->maximum(), 300);
  EXPECT_EQ(slider->step(), 7);
  EXPECT_TRUE(slider->isLive());
  // The slider was built without setting a value, so it reads back as 0.
  EXPECT_EQ(slider->value(), 0);
  EXPECT_FALSE(slider->isEnabled());
  const auto* text = static_cast<const KxStaticText*>(copy->childAt(0));
  EXPECT_EQ(text->horizontalAlign(), 2);
  EXPECT_EQ(text->verticalAlign(), 0);
  EXPECT_TRUE(text->isMultiLine());
}

TEST(ControlDescription, BaseLayout) {
  KxGroupBox box(7, KxRect(1, -2, 300, 4));
  box.setEnabled(false);
  Bytes bytes = describe(box);
  Bytes expected;
  // Appends a 32-bit word, low byte first.
  auto u32 = [&expected](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      expected.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  };
  // A string is its length including the closing zero, then its characters, then the zero; an
  // empty string is a length of 1 followed by a single zero byte.
  auto text = [&](const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size() + 1));
    expected.insert(expected.end(), s.begin(), s.end());
    expected.push_back(0);
  };
  // The record begins with the kind code 6, the id and the text id 7.
  u32(6);
  u32(static_cast<std::uint32_t>(box.id()));
  u32(7);
  u32(0); // extension block
  u32(1);
  // The rectangle's -2 is written as its two's-complement word.
  u32(static_cast<std::uint32_t>(-2));
  u32(300);
  u32(4);
  expected.push_back(0); // enabled
  expected.push_back(1); // visible
  expected.push_back(0); // focusable
  u32(static_cast<std::uint32_t>(box.tabIndex()));
  expected.push_back(0); // generate
  text("");
  text("");
  text("");
  text("Control" + std::to_string(box.id()));
  // The trailing word is the child count, 0 for this box.
  u32(0);
  EXPECT_EQ(bytes, expected);
}

TEST(ControlDescription, KindsWithoutAFactoryEntryYieldNoControl) {
  std::vector<std::unique_ptr<KxControl>> uncreatable;
  uncreatable.emplace_back(new KxPopupList());
  uncreatable.emplace_back(new KxPopup(KxRect(0, 0, 10, 10)));
  uncreatable.emplace_back(new KxArrowButton(KxRect(0, 0, 10, 10), KxArrowButton::kDown));
  uncreatable.emplace_back(new KxPicture(toolkittest::kQuarterBitmap, KxRect(0, 0, 32, 32)));
  uncreatable.emplace_back(new KxScrollBar(KxRect(0, 0, 16, 100), true));
  // Each of these controls writes a description, but the factory has no entry for these kind
  // codes, so reading gives null even with a store.
  const std::int32_t kinds[] = {8, 9, 10, 14, 16};
  for (std::size_t i = 0; i < uncreatable.size(); ++i) {
    Bytes bytes = describe(*uncreatable[i]);
    EXPECT_EQ(uncreatable[i]->kindCode(), kinds[i]);
    EXPECT_EQ(create(bytes, &store()), nullptr) << kinds[i];
  }
  // Kind codes outside the factory's table also give null when written into the kind word.
  for (std::int32_t kind : {0, 15, 17, -1}) {
    Bytes bytes = describe(*uncreatable[0]);
    bytes[0] = static_cast<std::uint8_t>(kind);
    bytes[3] = static_cast<std::uint8_t>(kind < 0 ? 0xFF : 0);
    EXPECT_EQ(create(bytes), nullptr) << kind;
  }
}

TEST(ControlDescription, ReadingChildrenStopsAtTheFirstThatCannotBeCreated) {
  KxGroupBox group(0, KxRect(0, 0, 100, 100));
  group.addChild(new KxButton(0, KxRect(), false, false));
  group.addChild(new KxPicture(toolkittest::kQuarterBitmap, KxRect()));
  group.addChild(new KxButton(0, KxRect(), false, false));
  Bytes bytes = describe(group);
  std::unique_ptr<KxControl> copy = create(bytes);
  ASSERT_NE(copy, nullptr);
  // The picture has no factory entry, so reading stops there and the button after it is never
  // read, which leaves one child.
  EXPECT_EQ(copy->childCount(), 1);
}

TEST(ControlDescription, EveryTruncationGivesADefinedResult) {
  std::unique_ptr<KxControl> dialog(kCreatableKinds[9].build());
  const Bytes whole = describe(*dialog);
  int created = 0;
  // Every proper prefix, from no bytes up to one short of the whole, has to give either null or a
  // control that can itself be described.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    std::unique_ptr<KxControl> control = create(part);
    if (control != nullptr) {
      ++created;
      describe(*control);
    }
  }
  // Missing bytes of the kind code read as zeros: from the first byte on it reads 12 and
  // the dialog (without a store, so without a window) is built from what there is.
  EXPECT_EQ(created, static_cast<int>(whole.size()) - 1);
}

TEST(ControlDescription, CountsBeyondTheBytesStopAtTheirEnd) {
  KxListBox list(KxRect(0, 0, 100, 20));
  list.addItem("one");
  list.addItem("two");
  Bytes bytes = describe(list);
  // The item count is the 32-bit word before the two items.
  const std::size_t countAt = bytes.size() - (4 + 4) - (4 + 4) - 4;
  ASSERT_EQ(bytes[countAt], 2);
  // The count becomes 0x7FFFFFFF, but the reader stops at the end of the bytes, so only the two
  // items present are read.
  bytes[countAt] = 0xFF;
  bytes[countAt + 1] = 0xFF;
  bytes[countAt + 2] = 0xFF;
  bytes[countAt + 3] = 0x7F;
  std::unique_ptr<KxControl> copy = create(bytes);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<KxListBox*>(copy.get())->itemCount(), 2);

  KxGroupBox group(0, KxRect());
  group.addChild(new KxGroupBox(0, KxRect()));
  Bytes groupBytes = describe(group);
  const Bytes child = describe(*group.childAt(0));
  // The child's count word sits just before the child's own bytes.
  const std::size_t childCountAt = groupBytes.size() - child.size() - 4;
  ASSERT_EQ(groupBytes[childCountAt], 1);
  // With the top byte set to 0x80 the word is 0x80000001, far beyond the bytes, yet reading still
  // ends with the one child that is there.
  groupBytes[childCountAt + 3] = 0x80;
  std::unique_ptr<KxControl> groupCopy = create(groupBytes);
  ASSERT_NE(groupCopy, nullptr);
  EXPECT_EQ(groupCopy->childCount(), 1);
}

TEST(ControlDescription, LengthsBeyondTheBytesReadAsEmpty) {
  KxStaticText text(0, KxRect());
  Bytes bytes = describe(text);
  // The extension block's length, announcing far more than there is: the rest is skipped.
  bytes[12] = 0xFF;
  bytes[13] = 0xFF;
  bytes[14] = 0xFF;
  bytes[15] = 0xFF;
  std::unique_ptr<KxControl> copy = create(bytes);
  ASSERT_NE(copy, nullptr);
  // With nothing left after the skip, the later fields keep their zero or empty values: an empty
  // rectangle, disabled, no name.
  EXPECT_EQ(copy->bounds(), KxRect());
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_TRUE(copy->design().name.isEmpty());
}

TEST(ControlDescription, DeepNestingIsCutWithoutUnboundedRecursion) {
  KxGroupBox leaf(0, KxRect());
  const Bytes level = describe(leaf);
  // One group box per level, each announcing one child: the level's bytes with its
  // child count set to 1 and the next level following.
  const std::size_t levels = 20000;
  Bytes nested;
  nested.reserve(level.size() * levels);
  for (std::size_t i = 0; i < levels; ++i) {
    // Each level drops the leaf's trailing child count of 0 and writes 1 instead, so the next
    // level's bytes become its only child.
    nested.insert(nested.end(), level.begin(), level.end() - 4);
    nested.push_back(1);
    nested.insert(nested.end(), 3, 0);
  }
  std::unique_ptr<KxControl> tree = create(nested);
  ASSERT_NE(tree, nullptr);
  // Nesting stops kMaxDepth levels below the root, so the tree is kMaxDepth + 1 deep however many
  // levels the bytes hold.
  EXPECT_EQ(treeDepth(*tree), KxDescriptionReader::kMaxDepth + 1);
}

TEST(ControlDescription, TheStoreBuildsEachDialogItDescribesFromTheFirstRecord) {
  const std::unique_ptr<KxResourceStore> texts = makeTestStore();
  std::unique_ptr<KxControl> first(kCreatableKinds[9].build());
  auto* second =
      new KxModalDialog(texts.get(), KxModalDialog::kNoOwner, toolkittest::kOk, KxRect(10, 10, 200, 100));
  second->addChild(new KxButton(toolkittest::kCancel, KxRect(10, 10, 70, 20), false, true));
  std::unique_ptr<KxControl> secondOwner(second);
  // The builder puts both strings and both dialogs' descriptions into store text; the loaded store
  // lists the dialogs in the order they were added, under their ids.
  StoreTextBuilder builder;
  builder.addString(toolkittest::kTitle, "title", "Described");
  builder.addString(toolkittest::kOk, "ok", "OK");
  builder.addDialog(*first);
  builder.addDialog(*second);
  KxByteBuffer text = builder.text();
  KxResourceStore described;
  ASSERT_TRUE(described.load(text));
  ASSERT_EQ(described.dialogCount(), 2);
  EXPECT_EQ(described.dialogId(0), first->id());
  EXPECT_EQ(described.dialogId(1), second->id());

  // The dialogs are built in reverse order, second first, so each is looked up by id and not by
  // position.
  for (const KxControl* original :
       {static_cast<const KxControl*>(second), static_cast<const KxControl*>(first.get())}) {
    std::unique_ptr<KxControl> built(described.createDialog(original->id(), KxModalDialog::kNoOwner));
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->kindCode(), kKindModalDialog);
    auto* dialog = static_cast<KxModalDialog*>(built.get());
    // Unlike createFromDescription without a store, a dialog the store builds points back at that
    // store and has a window.
    EXPECT_EQ(dialog->store(), &described);
    EXPECT_NE(dialog->window(), nullptr);
    // The built dialog describes to the same bytes as the original, so the store keeps the whole
    // description, children included.
    EXPECT_EQ(describe(*built), describe(*original));
  }
  // An id the store does not hold gives null.
  EXPECT_EQ(described.createDialog(-5, KxModalDialog::kNoOwner), nullptr);
}
