// The status bar's readouts besides the status line, in its permanent area, shown once a
// script is loaded (before that the status bar is as it always was): the script's file name
// (its path in the tooltip), the messages indicator ("2 errors", "5 lines"), which opens the
// messages panel, and the time the script took in the last repaint (the whole cost in the
// tooltip). The status line itself keeps the interpreter's exact message; its tooltip gives
// the readable form and the whole text, and its context menu copies it and opens the script
// in the author's editor at the line it names.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "app/ScriptResults.h"

class QLabel;
class QStatusBar;
class QToolButton;

namespace quarnel {

class CStatusReadouts : public QObject {
  Q_OBJECT

 public:
  // Adds the readouts to the status bar's permanent area, before what is there already.
  explicit CStatusReadouts(QStatusBar* statusBar);

  void ShowResults(const TScriptResults& results, const QString& path);
  // The file name cut to its room, a sixth of the bar (48 to 160 pixels); again after the bar
  // was resized.
  void FitName();

  QLabel* LabelScript = nullptr;
  QToolButton* ButtonMessages = nullptr;
  QLabel* LabelScriptTime = nullptr;

 signals:
  void messagesClicked();

 private:
  QStatusBar* statusBar_;
  QString readableStatus_;
  QString fileName_;
  QString path_;
};

// "1 error", "3 errors", "1 line", "12 lines", "no messages".
// "loading…" while a dropped script is discovered.
QString IndicatorText(const TScriptResults& results);
// The pixel readout: "12, 34: R 0 G 0 B 0 A 128", the canvas pixel as painted (straight
// alpha), then "  coverage 200" where the stroke layer's coverage is known (coverage >= 0).
QString PixelReadoutText(QPoint pixel, uint32_t canvas, int coverage);

}  // namespace quarnel
