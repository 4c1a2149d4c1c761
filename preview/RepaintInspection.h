// What a repaint reports beside the picture it shows, for a front end that lets the author
// look closer: every dab main was called for (centre, pressure, width, time in main, whether
// it raised an error), and the canvas as the brush left it, its alpha straight and not yet
// composited over the checkerboard, with the stroke layer's coverage where shapes went there
// (the plain brush, draw mode 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/Image.h"
#include "imaging/ImageTile.h"
#include "preview/WireFormat.h"
#include "script/DabTrace.h"

namespace quarnel {

struct TRepaintInspection {
  std::vector<pavo::TDabTrace> dabs;       // in the order the stroke reached them
  std::unique_ptr<pavo::CImage32> canvas;  // null or without pixels when nothing was painted
  std::string coverage;  // canvas width x height bytes, row by row; empty when not used

  // The canvas pixel at (x, y), 0 outside; its coverage, -1 where none is kept.
  uint32_t CanvasPixel(int32_t x, int32_t y) const;
  int32_t Coverage(int32_t x, int32_t y) const;
  // Takes the layers as they are: the canvas copied, the stroke layer's coverage kept when any
  // tile of it was painted.
  void TakeLayers(const pavo::CImageTile32& canvasLayer, const pavo::CImageTile8& strokeLayer);
};

template <class A>
void Fields(A& a, pavo::TDabTrace& d) {
  a(d.x);
  a(d.y);
  a(d.pressure);
  a(d.width);
  a(d.seconds);
  a(d.ran);
  a(d.failed);
}

template <class A>
void Fields(A& a, TRepaintInspection& r) {
  a(r.dabs);
  if (r.canvas == nullptr) r.canvas = std::make_unique<pavo::CImage32>(pavo::CImage32::TNoSize{});
  TPixelField canvas{r.canvas.get()};
  a(canvas);
  a(r.coverage);
}

}  // namespace quarnel
