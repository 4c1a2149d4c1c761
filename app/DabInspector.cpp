/*
 * Draws an overlay of the traced dabs over the zoomed image, and finds and labels the dab under a
 * point. Paint and DabAt read the dabs through the `source` callback, and only while `on` is set.
 * Describe reads `source` whether or not `on` is set, and takes each dab's error text from
 * `errorOf`. Paint highlights the dab at `hovered` and boxes its label, and the caller sets that
 * field.
 */
#include "app/DabInspector.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quarnel {

namespace {

constexpr double kLeastRadius = 2.0;  // screen pixels: the smallest circle that can be hovered
constexpr int kCross = 2;             // half the cross's arm, screen pixels

// Circles faint, as the dabs of a stroke overlap many times; centres and the hovered dab
// strong.
const QColor kDabColour(0, 110, 230, 70);
const QColor kErrorColour(230, 20, 20, 150);
const QColor kUnrunColour(120, 120, 120, 90);
const QColor kHoverColour(255, 150, 0, 255);
constexpr int kLabelOffset = 14;  // the hovered dab's label, from its centre
constexpr int kLabelPadding = 4;

}  // namespace

// Seconds are shown as milliseconds to three places: 0.000021 s reads "main 0.021 ms". The error
// line is added only when the text is non-empty.
QString DabText(int number, const pavo::TDabTrace& dab, const QString& error) {
  QString text = QStringLiteral("dab %1: x %2, y %3, pressure %4, width %5 px, ")
                     .arg(number)
                     .arg(dab.x, 0, 'f', 2)
                     .arg(dab.y, 0, 'f', 2)
                     .arg(dab.pressure, 0, 'f', 3)
                     .arg(dab.width, 0, 'f', 2);
  text += dab.ran ? QStringLiteral("main %1 ms").arg(dab.seconds * 1000.0, 0, 'f', 3)
                  : QStringLiteral("main not run");
  if (!error.isEmpty()) text += QStringLiteral("\nerror: ") + error;
  return text;
}

void CDabInspector::Paint(QPainter& painter, int zoom, QPoint pan, QSize area) const {
  const TRepaintInspection* inspection = on && source ? source() : nullptr;
  if (inspection == nullptr) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  const auto& dabs = inspection->dabs;
  for (size_t i = 0; i < dabs.size(); ++i) {
    const pavo::TDabTrace& d = dabs[i];
    // Image coordinates to screen: x 10.5 with pan x 8 at zoom 4 gives 10.
    const QPointF c((d.x - pan.x()) * zoom, (d.y - pan.y()) * zoom);
    // Half the width, scaled, with a floor so tiny dabs stay visible: width 0.6 at zoom 2 gives
    // 0.6, raised to 2.
    const double r = std::max(kLeastRadius, d.width * 0.5 * zoom);
    QColor colour = kDabColour;
    // Failed and ran is red, failed but never run is grey, and a dab that did not fail is blue
    // whether or not it ran.
    if (d.failed) colour = d.ran ? kErrorColour : kUnrunColour;
    const bool hot = static_cast<int>(i) == hovered;
    QPen pen(hot ? kHoverColour : colour, hot ? 2.0 : 1.0);
    // A cosmetic pen keeps its width in device pixels, whatever transform the painter carries.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawEllipse(c, r, r);
    // The cross takes the circle's hue but nearly opaque, so centres stand out among the faint,
    // overlapping circles.
    colour.setAlpha(hot ? 255 : 220);
    pen.setColor(hot ? kHoverColour : colour);
    painter.setPen(pen);
    painter.drawLine(c + QPointF(-kCross, 0), c + QPointF(kCross, 0));
    painter.drawLine(c + QPointF(0, -kCross), c + QPointF(0, kCross));
  }
  // The hovered dab's numbers beside it, kept inside the area.
  if (hovered >= 0 && hovered < static_cast<int>(dabs.size())) {
    const pavo::TDabTrace& d = dabs[hovered];
    const QPoint c(static_cast<int>((d.x - pan.x()) * zoom),
                   static_cast<int>((d.y - pan.y()) * zoom));
    const QString text = Describe(hovered);
    // The text is measured in a large box so that the error's second line counts in the height,
    // then padded on every side.
    const QRect bounds =
        painter.fontMetrics()
            .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, text)
            .adjusted(-kLabelPadding, -kLabelPadding, kLabelPadding, kLabelPadding);
    // The label goes below and right of the centre. On each axis where it would run past the area
    // it flips to the other side, then it is clamped to 0 so it never starts above or left of the
    // area.
    QPoint at = c + QPoint(kLabelOffset, kLabelOffset);
    if (at.x() + bounds.width() > area.width()) at.setX(c.x() - kLabelOffset - bounds.width());
    if (at.y() + bounds.height() > area.height()) at.setY(c.y() - kLabelOffset - bounds.height());
    at.setX(std::max(0, at.x()));
    at.setY(std::max(0, at.y()));
    const QRect box(at, bounds.size());
    // Antialiasing is turned off so the box's one-pixel border is drawn crisp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(QColor(255, 255, 225, 240));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(kLabelPadding, kLabelPadding, -kLabelPadding, -kLabelPadding),
                     Qt::AlignLeft, text);
  }
  // Undoes the pen, brush and hint changes made since save, leaving the caller's painter as it
  // was.
  painter.restore();
}

// Scans every dab, working in image units. The first dab hit sets best, and later ones replace it
// only when strictly nearer, so a tie keeps the lower index.
int CDabInspector::DabAt(QPointF imagePoint, int zoom) const {
  const TRepaintInspection* inspection = on && source ? source() : nullptr;
  if (inspection == nullptr) return -1;
  int best = -1;
  double bestDistance = 0.0;
  const auto& dabs = inspection->dabs;
  for (size_t i = 0; i < dabs.size(); ++i) {
    const double dx = dabs[i].x - imagePoint.x();
    const double dy = dabs[i].y - imagePoint.y();
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double r = std::max(kLeastRadius / zoom, dabs[i].width * 0.5);
    if (distance <= r && (best < 0 || distance < bestDistance)) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

QString CDabInspector::Describe(int index) const {
  // `on` is not checked here, so a label can still be built while the overlay is off. The shown
  // number is the index plus 1.
  const TRepaintInspection* inspection = source ? source() : nullptr;
  if (inspection == nullptr || index < 0 || index >= static_cast<int>(inspection->dabs.size()))
    return QString();
  return DabText(index + 1, inspection->dabs[index], errorOf ? errorOf(index) : QString());
}

}  // namespace quarnel
