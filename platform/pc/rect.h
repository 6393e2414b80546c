// A rectangle of the 80 x 25 text screen: its corners in absolute 1-based columns and rows, both
// included (a window, a box, an area to clear or save).
#pragma once

namespace kavix {

struct Rect {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;

  constexpr int width() const { return right - left + 1; }
  constexpr int height() const { return bottom - top + 1; }
  // The rectangle one cell in from each side: the inside of a frame drawn on this one.
  constexpr Rect inside() const { return Rect{left + 1, top + 1, right - 1, bottom - 1}; }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The whole screen.
constexpr Rect FullScreen{1, 1, 80, 25};

}  // namespace kavix
