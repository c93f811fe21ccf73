#pragma once

#include <driver/toolkit/control.h>
#include <driver/toolkit/font.h>
#include <driver/toolkit/input_routing.h>
#include <winapi/include/winapi.h>

#include <cstdint>
#include <vector>

// The root of every control tree and the only toolkit object with a platform window. It
// turns the window's messages into calls on the tree, keeps the focus and the capture,
// paints the tree and runs the modal loop.
class KxModalDialog : public KxControl {
public:
  // The owner value that means "no owner"; any other invalid owner is replaced by the
  // foreground window.
  static inline const HWND kNoOwner = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

  KxModalDialog(KxResourceStore* store, HWND owner, std::int32_t textId, const KxRect& placement);
  KxModalDialog(KxResourceStore* store, HWND owner, const KxDescriptionReader& in);
  ~KxModalDialog() override;

  bool requestCapture(KxControl* control) override;
  void releaseCapture(KxControl* control) override;
  void onBoundsChanged() override;
  void writeDescription(KxByteBuffer& out) const override;
  KxControl* capturedControl() override { return captured_; }
  void setText(const KxString& text) override;
  void setEnabled(bool flag) override;
  void setVisible(bool flag) override;
  KxModalDialog* topDialog() override { return this; }
  std::int32_t kindCode() const override { return kKindModalDialog; }
  // Fills the area with the face colour.
  virtual void eraseBackground(KxPainter& painter, const KxRect& area);

  // Shows the window and dispatches messages until endModal; answers the result.
  int runModal();
  void endModal(int result);

  void setFocusControl(KxControl* control);
  // The focused control, only while the dialog is active.
  KxControl* focusedControl();
  // Takes the control out of the tree, moving the focus on and ending its capture.
  void controlRemoved(KxControl* control);
  // Forgets the focus and the capture where they lie inside subtree, which is going away.
  void forgetSubtree(KxControl* subtree);

  // 0 none, 1 arrow, 2 wait, 3 and 7 north-west/south-east, 4 and 8 vertical, 5 and 9
  // north-east/south-west, 6 and 10 horizontal resize.
  void setCursorKind(std::int32_t kind);
  std::int32_t cursorKind() const { return cursorKind_; }
  KxPoint cursorPosition() const;
  bool isActive() const;

  KxResourceStore* store() const { return store_; }
  HWND window() const { return window_; }
  const KxRect& placement() const { return placement_; }
  const KxFont& font() const { return font_; }
  void setFont(const KxFont& font) { font_ = font; }

  // Paints control and the children that meet area, in list order.
  static void paintTree(KxControl* control, KxPainter& painter, const KxRect& area);

private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void createWindow(HWND owner);
  void onActivate(bool active);
  void onPaint();
  void onEraseBackground(HDC dc);
  void routeKeyDown(WPARAM virtualKey);
  void routeCharacter(std::int32_t ch);
  void routeKey(const KxKeyInput& input);
  void routeMouse(UINT message, WPARAM wParam, LPARAM lParam);
  void moveFocusByTab(bool backward);
  KxControl* firstEligibleFrom(std::int32_t index, bool backward);

  // A control taken out of the tree that loses its last holder while the dialog handles a
  // message may be the one running (a button releasing the capture in its own mouse-up):
  // it is deleted when the message has been handled.
  void deleteWhenHandled(KxControl* control);
  void deletePending();

  std::int32_t cursorKind_ = 0;
  KxResourceStore* store_ = nullptr;
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  int result_ = 0;
  KxRect placement_;
  KxFont font_;
  KxControl* captured_ = nullptr;
  KxControl* focused_ = nullptr;
  bool active_ = false;
  bool done_ = false;
  std::vector<KxControl*> pendingDeletion_;
  std::int32_t handlingDepth_ = 0;
};
