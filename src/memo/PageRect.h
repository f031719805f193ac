#pragma once

// Where the memo is laid out on a printed page.
namespace memo {

// A printer's device metrics, in printer pixels.
struct DeviceMetrics {
  int dpiX = 0;   // pixels per inch across
  int dpiY = 0;   // pixels per inch down
  int offX = 0;   // printable area's offset from the paper's left edge
  int offY = 0;   // and from its top edge
  int physW = 0;  // paper width
  int physH = 0;  // paper height
  int pageW = 0;  // printable width
  int pageH = 0;  // printable height
};

// A rectangle in printer pixels relative to the printable area's origin.
struct PageRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PageRect&) const = default;
};

// The text rectangle: 15 mm from the paper's left edge and 10 mm from its top, right and bottom
// edges, measured from the paper but given relative to the printable area. A left or top margin
// that would fall before the printable area is 0; a right or bottom edge that would be negative
// is the printable width or height.
PageRect MemoPageRect(const DeviceMetrics& metrics);

// The nearest integer; exact halves go to the even one (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

}  // namespace memo
