// The status bar: the status line and, right of it, the readouts. The status line's text is
// the status exactly as the system gives it (currentMessage); it is drawn so that what matters
// stays readable in the room left of the readouts: an interpreter's message starts with the
// chunk name (the script's first line in brackets, `[string "-- dots.bs..."]:21: ...`), which
// is cut first, down to "…:21: ..." when it must go whole, so that the line and the message
// are seen; any other text too long for the room is cut in the middle, keeping the location
// a stop message ends with. The line never runs into the readouts.
#pragma once

#include <QStatusBar>
#include <QString>

class QFontMetrics;

namespace quarnel {

// `text` as the status line draws it in `width` pixels of `metrics`.
QString ElideStatusText(const QString& text, const QFontMetrics& metrics, int width);

class CStatusLine : public QStatusBar {
  Q_OBJECT

 public:
  // Between the status line and the first readout.
  static constexpr int kGap = 10;

  explicit CStatusLine(QWidget* parent = nullptr);

  // Where the status line is drawn, and what it draws there now.
  QRect MessageRect() const;
  QString ShownMessage() const;

 signals:
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace quarnel
