// The menu screens' own pictures: the video mark on the buttons that play a rewarded video.
#include "MenuIcons.h"

#include "Raster.h"

void DrawVideoIcon(const std::string& out) {
  constexpr int kSize = 128;
  Picture p(kSize, kSize);
  // A white screen frame around a play triangle, so that a button can tint it.
  Inside frame = And(RoundedRect(8, 18, 120, 106, 18), Not(RoundedRect(20, 30, 108, 94, 8)));
  p.Fill(frame, Hex(0xFFFFFF));
  p.Fill(Polygon({{50, 40}, {86, 62}, {50, 84}}), Hex(0xFFFFFF));
  p.BleedEdges(3);
  p.WritePng(out);
}
