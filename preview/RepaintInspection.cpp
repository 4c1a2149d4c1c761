/*
 * Fills and reads back a repaint's inspection: TakeLayers copies the canvas layer into an owned
 * image and keeps the stroke layer's bytes as coverage, and CanvasPixel and Coverage answer 0 or
 * -1 outside the canvas or where nothing is kept.
 */
#include "preview/RepaintInspection.h"

namespace quarnel {

uint32_t TRepaintInspection::CanvasPixel(int32_t x, int32_t y) const {
  if (canvas == nullptr || canvas->pixels == nullptr || x < 0 || y < 0 || x >= canvas->width ||
      y >= canvas->height) {
    return 0;
  }
  return canvas->GetPixel(x, y);
}

int32_t TRepaintInspection::Coverage(int32_t x, int32_t y) const {
  if (canvas == nullptr || x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) return -1;
  // Row-major index in size_t: on a canvas 10 wide, (3, 2) is byte 23.
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(canvas->width) + x;
  if (at >= coverage.size()) return -1;
  return static_cast<uint8_t>(coverage[at]);
}

void TRepaintInspection::TakeLayers(const pavo::CImageTile32& canvasLayer,
                                    const pavo::CImageTile8& strokeLayer) {
  const int32_t w = canvasLayer.width;
  const int32_t h = canvasLayer.height;
  // Cleared first so an earlier repaint's coverage never outlives a new canvas.
  coverage.clear();
  if (canvas == nullptr) canvas = std::make_unique<pavo::CImage32>(pavo::CImage32::TNoSize{});
  if (w < 1 || h < 1 || !canvas->Resize(w, h) || canvas->pixels == nullptr) return;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = canvas->RowAddress(y);
    for (int32_t x = 0; x < w; ++x) row[x] = canvasLayer.GetPixel(x, y);
  }
  bool used = false;
  // Stops at the first row holding tiles.
  for (int32_t y = 0; y < strokeLayer.height && !used; ++y) used = strokeLayer.RowHasTiles(y);
  // An unused or differently sized stroke layer leaves coverage empty, so Coverage answers -1.
  if (!used || strokeLayer.width != w || strokeLayer.height != h) return;
  coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      coverage[static_cast<size_t>(y) * static_cast<size_t>(w) + x] =
          static_cast<char>(strokeLayer.GetPixel(x, y));
    }
  }
}

}  // namespace quarnel
