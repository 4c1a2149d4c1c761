#include "app/StatusLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace quarnel {

namespace {

// As Qt's own status bar places its message.
constexpr int kLeft = 6;
constexpr int kRightMargin = 12;

const QString kEllipsis = QStringLiteral("…");

// Where the chunk name `[string "..."]` of an interpreter's message ends: the index of its
// closing `"]` followed by ":LINE:"; -1 when the text does not start with one.
qsizetype ChunkNameEnd(const QString& text) {
  static const QString open = QStringLiteral("[string \"");
  if (!text.startsWith(open)) return -1;
  qsizetype at = open.size();
  for (;;) {
    at = text.indexOf(QStringLiteral("\"]:"), at);
    if (at < 0) return -1;
    qsizetype digit = at + 3;
    while (digit < text.size() && text[digit].isDigit()) ++digit;
    if (digit > at + 3 && digit < text.size() && text[digit] == u':') return at;
    ++at;
  }
}

}  // namespace

QString ElideStatusText(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype end = ChunkNameEnd(text);
  if (end < 0) return metrics.elidedText(text, Qt::ElideMiddle, width);
  const QString open = text.left(9);  // [string "
  const QString inner = text.mid(9, end - 9);
  const QString rest = text.mid(end);  // "]:21: message
  // The chunk name cut, while at least a few characters of it are left to recognise it by.
  const int room = width - metrics.horizontalAdvance(open) - metrics.horizontalAdvance(rest);
  if (room >= metrics.horizontalAdvance(QStringLiteral("abcd…"))) {
    return open + metrics.elidedText(inner, Qt::ElideRight, room) + rest;
  }
  // The chunk name gone: the location and the message, cut at the end if need be.
  const QString located = kEllipsis + rest.mid(2);
  return metrics.elidedText(located, Qt::ElideRight, width);
}

CStatusLine::CStatusLine(QWidget* parent) : QStatusBar(parent) {}

QRect CStatusLine::MessageRect() const {
  int right = width() - kRightMargin;
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isVisible() && qobject_cast<QSizeGrip*>(w) == nullptr) {
      right = std::min(right, w->x() - kGap);
    }
  }
  return QRect(kLeft, 0, std::max(0, right - kLeft), height());
}

QString CStatusLine::ShownMessage() const {
  return ElideStatusText(currentMessage(), fontMetrics(), MessageRect().width());
}

// The frames of the readouts as Qt's status bar draws them, then the status line.
void CStatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible() || qobject_cast<QSizeGrip*>(w) != nullptr) continue;
    QStyleOption option;
    option.rect = w->geometry().adjusted(-2, -1, 2, 1);
    option.palette = palette();
    option.state = QStyle::State_None;
    style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &option, &painter, w);
  }
  if (currentMessage().isEmpty()) return;
  painter.setPen(palette().windowText().color());
  painter.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                   ShownMessage());
}

void CStatusLine::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  emit resized();
}

}  // namespace quarnel
