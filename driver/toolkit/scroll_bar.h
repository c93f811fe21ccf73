#pragma once

#include <driver/toolkit/control.h>
#include <kxtools/inc/kxtimer.h>

#include <cstdint>

class KxArrowButton;

// A scroll bar with an arrow button at each end: the thumb is dragged, a press on the
// track pages, a press on an arrow steps, and held presses repeat after 500 ms at 50 steps
// a second. Each change by the user raises event 4 with the new position.
class KxScrollBar : public KxControl, public KxTimerListener {
public:
  // Timer ids: held arrows towards the minimum and maximum, held track before and after
  // the thumb.
  enum RepeatId : std::int32_t {
    kRepeatLower = 1,
    kRepeatUpper = 2,
    kRepeatPageBefore = 3,
    kRepeatPageAfter = 4
  };

  KxScrollBar(const KxRect& rect, bool vertical);

  void onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) override;
  void onBoundsChanged() override;
  void paint(KxPainter& painter) override;
  bool onMouseMove(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseUp(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  std::int32_t kindCode() const override { return kKindScrollBar; }
  void cancelInteraction() override { endGesture(); }
  void onTimer(std::int32_t id) override;

  // Range, first visible unit and units visible at once, brought into agreement.
  void configure(std::int32_t minimum, std::int32_t maximum, std::int32_t position, std::int32_t page);
  std::int32_t position() const { return position_; }
  std::int32_t minimum() const { return minimum_; }
  std::int32_t maximum() const { return maximum_; }
  std::int32_t page() const { return page_; }
  bool isVertical() const { return vertical_; }
  bool isDragging() const { return dragging_; }
  bool isRepeating() const { return repeatTimer_.isRunning(); }
  const KxRect& track() const { return track_; }
  const KxRect& beforeThumb() const { return beforeThumb_; }
  const KxRect& thumb() const { return thumb_; }
  const KxRect& afterThumb() const { return afterThumb_; }
  KxArrowButton* lowerArrow() const { return lowerArrow_; }
  KxArrowButton* upperArrow() const { return upperArrow_; }

  void stepBy(bool towardsMinimum, bool byPage);

private:
  bool holdsCapture() { return capturedControl() == this; }
  void startRepeat(std::int32_t id, std::int32_t periodMs, bool repeating);
  // Ends a drag or a held page press: capture, timer, repaint.
  void endGesture();
  void layoutParts();

  bool vertical_;
  std::int32_t minimum_ = 0;
  std::int32_t maximum_ = 0;
  std::int32_t position_ = 0;
  std::int32_t page_ = 0;
  KxPoint anchor_;
  bool dragging_ = false;
  std::int32_t dragStart_ = 0;
  KxRect track_;
  KxRect beforeThumb_;
  KxRect thumb_;
  KxRect afterThumb_;
  KxArrowButton* lowerArrow_ = nullptr;
  KxArrowButton* upperArrow_ = nullptr;
  KxTimer repeatTimer_;
};
