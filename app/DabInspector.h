// The dab inspector, a view option of the preview area (F3, or the area's menu): over the
// picture, every dab main was called for in the last repaint (or on the scratchpad) as a small
// cross at its centre and a circle of its width; dabs whose main raised an error in red, those
// the stop left unrun in grey. The dab under the cursor is named in a label beside it: its
// number, x, y, pressure, width, the time main took and the error it raised. Off at start, when the
// view is exactly the painted picture.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <functional>

#include "preview/RepaintInspection.h"

class QPainter;

namespace quarnel {

// Dab number `index` (counted from 1 as shown) as its tooltip reads: "dab 12: x 123.45,
// y 67.89, pressure 0.531, width 12.30 px, main 0.021 ms" ("main not run" for a dab whose main
// was not called), then a line with the error.
QString DabText(int number, const pavo::TDabTrace& dab, const QString& error);

class CDabInspector {
 public:
  bool on = false;
  // The dabs shown (null: none).
  std::function<const TRepaintInspection*()> source;
  // The error the dab at this index raised ("" for none).
  std::function<QString(int index)> errorOf;

  // Draws the overlay for an image shown at `zoom` with `pan` at the top left, in an area of
  // the given size.
  void Paint(QPainter& painter, int zoom, QPoint pan, QSize area) const;
  // The dab whose circle (at least 4 screen pixels wide) holds the image point, the one with the
  // nearest centre when several do; -1 for none.
  int DabAt(QPointF imagePoint, int zoom) const;
  // The label of the dab at index.
  QString Describe(int index) const;
  int hovered = -1;  // drawn highlighted
};

}  // namespace quarnel
