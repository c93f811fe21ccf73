// The control base: rectangles, ids, the tree and its tab order, deletion through holder
// counts, and the small value classes that descriptions carry.
#include <driver/toolkit/button.h>
#include <driver/toolkit/colour.h>
#include <driver/toolkit/font.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/slider.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain control that tells when it is deleted.
class Probe : public KxGroupBox {
public:
  Probe(const KxRect& rect, bool* deleted) : KxGroupBox(0, rect), deleted_(deleted) {}
  // Sets the flag so a test can see whether a holder deleted the control; a null flag is allowed
  // and simply skipped.
  ~Probe() override {
    if (deleted_ != nullptr) {
      *deleted_ = true;
    }
  }

private:
  // Not owned: it points at a flag in the test's frame, which has to outlive the probe.
  bool* deleted_;
};

} // namespace

TEST(KxRect, ContainsItsTopAndLeftEdgesButNotItsRightAndBottomOnes) {
  // A rectangle is x, y, width, height, so (10, 20, 30, 40) spans x in [10, 40) and y in [20, 60):
  // 39, 59 is inside, while 40 or 60 is already outside.
  const KxRect r(10, 20, 30, 40);
  EXPECT_TRUE(r.contains(10, 20));
  EXPECT_TRUE(r.contains(39, 59));
  EXPECT_FALSE(r.contains(40, 20));
  EXPECT_FALSE(r.contains(10, 60));
  EXPECT_FALSE(r.contains(9, 30));
  EXPECT_EQ(r.right(), 40);
  EXPECT_EQ(r.bottom(), 60);
  EXPECT_EQ(r.centreX(), 25);
  EXPECT_EQ(r.centreY(), 40);
  // Each edge moves inward, so x is 10+2, y is 20+3, the width is 30-2*2 and the height is 40-2*3.
  EXPECT_EQ(r.deflate(2, 3), KxRect(12, 23, 26, 34));
  // A RECT holds edges, so it converts to a size: right 15 minus left 5 gives width 10, and bottom
  // 26 minus top 6 gives height 20.
  EXPECT_EQ(KxRect(RECT{5, 6, 15, 26}), KxRect(5, 6, 10, 20));
  const RECT edges = r.edges();
  EXPECT_EQ(edges.right, 40);
  EXPECT_EQ(edges.bottom, 60);
}

TEST(KxRect, IntersectsOnlyWhereTheOverlapHasArea) {
  const KxRect r(0, 0, 10, 10);
  // The overlap is the single pixel 9..10 on both axes, and that is enough area.
  EXPECT_TRUE(r.intersects(KxRect(9, 9, 5, 5)));
  EXPECT_FALSE(r.intersects(KxRect(10, 0, 5, 5))); // touching on the right edge
  EXPECT_FALSE(r.intersects(KxRect(0, 10, 5, 5))); // touching on the bottom edge
  EXPECT_FALSE(r.intersects(KxRect(2, 2, 0, 5)));  // empty
  EXPECT_FALSE(r.intersects(KxRect(2, 2, -3, 5))); // negative width
  EXPECT_TRUE(r.intersects(KxRect(-5, -5, 100, 100)));
}

TEST(KxRect, DescriptionCoordinatesStayWithinTheLimit) {
  KxByteBuffer buffer;
  buffer.writeInt32(INT32_MAX);
  buffer.writeInt32(INT32_MIN);
  buffer.writeInt32(7);
  buffer.writeInt32(-7);
  buffer.rewind();
  KxRect r;
  // Coordinates read from a description are clamped to plus or minus kCoordinateLimit, so the two
  // extremes are cut while 7 and -7 pass unchanged.
  r.read(buffer);
  EXPECT_EQ(r, KxRect(KxRect::kCoordinateLimit, -KxRect::kCoordinateLimit, 7, -7));
}

TEST(KxValues, FontDefaultsAndDescription) {
  KxFont font;
  EXPECT_STREQ(font.face().text(), "MS Sans Serif");
  EXPECT_EQ(font.height(), 8);
  EXPECT_TRUE(font.isBold());
  EXPECT_FALSE(font.isItalic() || font.isUnderline() || font.isStrikeout());
  font.setItalic(true);
  font.setStrikeout(true);
  KxByteBuffer out;
  font.write(out);
  // The face is written as a little-endian length of 14, which counts the closing zero, then its
  // 13 characters and the zero; the height 8 follows as a 32-bit word, then one byte each for
  // bold, italic, underline and strikeout.
  const std::uint8_t expected[] = {14,  0,   0,   0,   'M', 'S', ' ', 'S', 'a', 'n', 's', ' ', 'S',
                                   'e', 'r', 'i', 'f', 0,   8,   0,   0,   0,   1,   1,   0,   1};
  ASSERT_EQ(out.length(), static_cast<std::int32_t>(sizeof expected));
  for (std::size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(out.data()[i], expected[i]) << i;
  }
  out.rewind();
  KxFont back;
  back.read(out);
  EXPECT_TRUE(back.isItalic());
  EXPECT_TRUE(back.isStrikeout());
  EXPECT_FALSE(back.isUnderline());
}

TEST(KxValues, ColourValueAndBytes) {
  const KxColour colour(0x12, 0x34, 0x56);
  // value() is in COLORREF order, with red in the low byte, while write() emits red, green and
  // blue as three bytes.
  EXPECT_EQ(colour.value(), 0x563412u);
  KxByteBuffer out;
  colour.write(out);
  ASSERT_EQ(out.length(), 3);
  EXPECT_EQ(out.data()[0], 0x12);
  EXPECT_EQ(out.data()[2], 0x56);
}

TEST(KxControl, ControlsBuiltByCodeTakeConsecutiveIds) {
  KxGroupBox first(0, KxRect(0, 0, 10, 10));
  KxGroupBox second(3, KxRect(0, 0, 10, 10));
  // Ids come from a shared counter, so the test compares the two ids instead of fixed numbers; the
  // first constructor argument is the text id, as textId() shows.
  EXPECT_EQ(second.id(), first.id() + 1);
  EXPECT_EQ(second.tabIndex(), second.id());
  EXPECT_EQ(std::string(second.design().name.text()), "Control" + std::to_string(second.id()));
  EXPECT_TRUE(second.design().className.isEmpty());
  EXPECT_FALSE(second.design().generate);
  EXPECT_EQ(second.textId(), 3);
  EXPECT_TRUE(second.isEnabled());
  EXPECT_TRUE(second.isVisible());
  EXPECT_FALSE(second.isFocusable());
  EXPECT_EQ(second.parent(), nullptr);
  // Group boxes are not focusable and buttons are, and tab numbering below depends on this
  // difference.
  KxButton button(0, KxRect(0, 0, 10, 10), false, false);
  EXPECT_TRUE(button.isFocusable());
  EXPECT_TRUE(button.acceptsFocus());
}

TEST(KxControl, ClassNamesByKind) {
  const std::pair<int, const char*> names[] = {
      {1, "KxButton"},      {2, "KxCheckBox"},     {3, "KxRadioButton"}, {4, "KxTabCtrl"},  {5, "KxTabPane"},
      {6, "KxGroupBox"},    {7, "KxListBox"},      {8, "Unknown"},       {9, "Unknown"},    {10, "Unknown"},
      {11, "KxStaticText"}, {12, "KxModalDialog"}, {13, "KxSlider"},     {14, "KxPicture"}, {15, "Unknown"},
      {16, "Unknown"},      {0, "Unknown"},        {-1, "Unknown"}};
  for (const auto& [kind, name] : names) {
    // The static overload maps a kind code to a name and gives Unknown for every code without an
    // entry; the instance overload reports the object's own kind.
    EXPECT_STREQ(KxControl::className(kind), name) << kind;
  }
  KxSlider slider(KxRect(0, 0, 10, 50), 0, 10, false, 1);
  EXPECT_STREQ(slider.className(), "KxSlider");
}

TEST(KxControl, AddChildIgnoresNoneAndRepeatsAndTakesAHolderReference) {
  KxGroupBox parent(0, KxRect(0, 0, 100, 100));
  auto* child = new KxGroupBox(0, KxRect(1, 1, 10, 10));
  // Returns the child's id on success and 0 for a null pointer or for a child already in the list,
  // so the repeated add leaves one child with one holder reference.
  EXPECT_EQ(parent.addChild(nullptr), 0);
  EXPECT_EQ(parent.addChild(child), child->id());
  EXPECT_EQ(parent.addChild(child), 0);
  EXPECT_EQ(parent.childCount(), 1);
  EXPECT_EQ(child->parent(), &parent);
  EXPECT_EQ(child->holderCount(), 1);
}

TEST(KxControl, FindByIdSearchesEachChildBeforeItsDescendantsAndTheNextChild) {
  KxGroupBox root(0, KxRect(0, 0, 100, 100));
  auto* a = new KxGroupBox(0, KxRect());
  auto* b = new KxGroupBox(0, KxRect());
  root.addChild(a);
  root.addChild(b);
  auto* deep = new KxGroupBox(0, KxRect());
  a->addChild(deep);
  // deep lies under a, so finding it means the search goes into a before moving on to b; the
  // root's own id does not match, because only descendants are searched.
  EXPECT_EQ(root.findById(deep->id()), deep);
  EXPECT_EQ(root.findById(b->id()), b);
  EXPECT_EQ(root.findById(root.id()), nullptr);
  EXPECT_EQ(root.findById(-5), nullptr);
}

TEST(KxControl, MovingAControlMovesItsChildren) {
  KxGroupBox parent(0, KxRect(10, 10, 100, 100));
  auto* child = new KxGroupBox(0, KxRect(20, 30, 10, 10));
  auto* grandChild = new KxGroupBox(0, KxRect(22, 32, 4, 4));
  parent.addChild(child);
  child->addChild(grandChild);
  // The whole subtree shifts: every bound gains 5 in x and loses 3 in y, so the child moves from
  // 20, 30 to 25, 27.
  parent.moveBy(5, -3);
  EXPECT_EQ(parent.bounds(), KxRect(15, 7, 100, 100));
  EXPECT_EQ(child->bounds(), KxRect(25, 27, 10, 10));
  EXPECT_EQ(grandChild->bounds(), KxRect(27, 29, 4, 4));
  // The parent moves from 15, 7 to 0, 0, an offset of -15, -7 that is also applied to the
  // grandchild: 27, 29 becomes 12, 22.
  parent.moveTo(KxPoint(0, 0));
  EXPECT_EQ(grandChild->bounds(), KxRect(12, 22, 4, 4));
}

TEST(KxControl, RemoveFromTreeTakesTheControlOutOfEveryList) {
  KxGroupBox root(0, KxRect());
  auto* a = new KxGroupBox(0, KxRect());
  auto* shared = new KxGroupBox(0, KxRect());
  root.addChild(a);
  root.addChild(shared);
  a->addChild(shared);
  // shared is listed by both root and a, so it has two holders; removeFromTree drops it from every
  // list in the subtree.
  EXPECT_EQ(shared->holderCount(), 2);
  root.removeFromTree(shared);
  EXPECT_EQ(root.childCount(), 1);
  EXPECT_EQ(a->childCount(), 0);
  EXPECT_EQ(shared->holderCount(), 0);
  // The link back stays, so a removed control can still reach its dialog.
  EXPECT_EQ(shared->parent(), a);
  // After the removal no list holds the control any more, so the test has to delete it itself.
  delete shared;
}

TEST(KxControl, TabOrderIsPreOrderOverFocusableControls) {
  KxGroupBox root(0, KxRect());
  auto* first = new KxButton(0, KxRect(), false, false);
  auto* group = new KxGroupBox(0, KxRect());
  auto* inner = new KxButton(0, KxRect(), false, false);
  auto* last = new KxSlider(KxRect(0, 0, 10, 50), 0, 10, false, 1);
  root.addChild(first);
  root.addChild(group);
  group->addChild(inner);
  root.addChild(last);
  // Focusable controls get consecutive indices in pre-order; the non-focusable group also gets 0
  // without using up an index, so inner follows first with 1.
  root.renumberTabOrder();
  EXPECT_EQ(first->tabIndex(), 0);
  EXPECT_EQ(group->tabIndex(), 0);
  EXPECT_EQ(inner->tabIndex(), 1);
  EXPECT_EQ(last->tabIndex(), 2);
  EXPECT_EQ(root.maxTabIndex(), 2);
  EXPECT_EQ(root.findByTabIndex(0), first); // the group box has index 0 too, but is not focusable
  EXPECT_EQ(root.findByTabIndex(1), inner);
  EXPECT_EQ(root.findByTabIndex(3), nullptr);
}

TEST(KxControl, EffectiveStateFollowsTheParents) {
  KxGroupBox root(0, KxRect());
  auto* child = new KxGroupBox(0, KxRect());
  root.addChild(child);
  // isEnabled reads only the control's own flag, while the effective form also needs every parent
  // to be enabled.
  root.setEnabled(false);
  EXPECT_TRUE(child->isEnabled());
  EXPECT_FALSE(child->isEffectivelyEnabled());
  root.setVisible(false);
  EXPECT_FALSE(child->isEffectivelyVisible());
  root.setVisible(true);
  EXPECT_TRUE(child->isEffectivelyVisible());
}

TEST(KxControl, DeletingAParentDeletesOnlyTheChildrenNoOtherListHolds) {
  bool ownDeleted = false;
  bool sharedDeleted = false;
  auto* parent = new KxGroupBox(0, KxRect());
  auto* own = new Probe(KxRect(), &ownDeleted);
  auto* shared = new Probe(KxRect(), &sharedDeleted);
  parent->addChild(own);
  parent->addChild(shared);
  KxList elsewhere;
  elsewhere.add(shared);
  // Each child whose holder count drops to zero is deleted; shared is still held by elsewhere, so
  // it survives with its parent link cleared and one holder left, until deleteAll frees it.
  delete parent;
  EXPECT_TRUE(ownDeleted);
  EXPECT_FALSE(sharedDeleted);
  EXPECT_EQ(shared->parent(), nullptr);
  EXPECT_EQ(shared->holderCount(), 1);
  elsewhere.deleteAll();
  EXPECT_TRUE(sharedDeleted);
}

TEST(KxControl, DeleteControlTakesItOutOfItsParent) {
  bool deleted = false;
  KxGroupBox parent(0, KxRect());
  auto* child = new Probe(KxRect(), &deleted);
  parent.addChild(child);
  // The control leaves its parent's list before it is deleted, so the parent on the stack later
  // has no child pointing at freed memory.
  child->deleteControl();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(parent.childCount(), 0);
}

TEST(KxControl, TextSetDirectlyDropsTheTextId) {
  KxGroupBox box(9, KxRect());
  // Literal text clears the text id; setting a text id afterwards stores the id but does not
  // replace the text here.
  box.setText("direct");
  EXPECT_EQ(box.textId(), 0);
  EXPECT_STREQ(box.resolvedText().text(), "direct");
  box.setTextId(4);
  EXPECT_EQ(box.textId(), 4);
  // Outside a dialog there is no store to ask: the text stays as it was.
  EXPECT_STREQ(box.resolvedText().text(), "direct");
  EXPECT_EQ(box.textId(), 4);
}
