/*
 * Adds three readouts to a status bar (the script's file name, a messages button with an error or
 * line count, and the last script time) and gives the bar a context menu for copying the status or
 * opening the script at the line it names. ShowResults shows a TScriptResults and stores the file
 * name, path and readable status that the menu reads later. FitName cuts the name to a share of
 * the bar's width. IndicatorText and PixelReadoutText format the button's count and the pixel
 * under the cursor.
 */
#include "app/StatusReadouts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "app/EditorLauncher.h"

namespace quarnel {

namespace {

// The widest the file name may be before it is cut, and the least it keeps on a narrow bar:
// a sixth of the bar between them, so that the status line keeps its own room.
constexpr int kScriptNameWidth = 160;
constexpr int kScriptNameLeast = 48;

void CopyText(const QString& text) {
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(text);
}

// Counted(1, "error", "errors") gives "1 error"; 3 gives "3 errors".
QString Counted(int n, const char* one, const char* many) {
  return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

}  // namespace

QString IndicatorText(const TScriptResults& results) {
  // Pending wins, then errors before lines: 2 errors and 40 lines read "2 errors".
  if (results.pending) return QStringLiteral("loading…");
  if (results.errors > 0) return Counted(results.errors, "error", "errors");
  if (results.lines > 0) return Counted(results.lines, "line", "lines");
  return QStringLiteral("no messages");
}

CStatusReadouts::CStatusReadouts(QStatusBar* statusBar)
    : QObject(statusBar), statusBar_(statusBar) {
  LabelScript = new QLabel(statusBar);
  LabelScript->setObjectName(QStringLiteral("LabelScript"));
  ButtonMessages = new QToolButton(statusBar);
  ButtonMessages->setObjectName(QStringLiteral("ButtonMessages"));
  ButtonMessages->setAutoRaise(true);
  ButtonMessages->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ButtonMessages->setIconSize(QSize(12, 12));
  ButtonMessages->setToolTip(QStringLiteral("Show the script's messages (Ctrl+L)"));
  LabelScriptTime = new QLabel(statusBar);
  LabelScriptTime->setObjectName(QStringLiteral("LabelScriptTime"));
  // In front of the widgets already there (the busy mark stays last).
  statusBar->insertPermanentWidget(0, LabelScript);
  statusBar->insertPermanentWidget(1, ButtonMessages);
  statusBar->insertPermanentWidget(2, LabelScriptTime);
  for (QWidget* w : {static_cast<QWidget*>(LabelScript), static_cast<QWidget*>(ButtonMessages),
                     static_cast<QWidget*>(LabelScriptTime)}) {
    // Before the bar has a positive height, 19 pixels is the cap.
    w->setMaximumHeight(statusBar->height() > 0 ? statusBar->height() : 19);
    // All three stay hidden until ShowResults has a script to show.
    w->hide();
  }
  connect(ButtonMessages, &QToolButton::clicked, this, &CStatusReadouts::messagesClicked);

  statusBar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(statusBar, &QStatusBar::customContextMenuRequested, this, [this](const QPoint& at) {
    // The readable form names a place the author can go to; the interpreter's own words are
    // offered too when they differ.
    const QString shown = statusBar_->currentMessage();
    // Before any results the readable status is empty and the bar's own message stands in.
    const QString readable = readableStatus_.isEmpty() ? shown : readableStatus_;
    QMenu menu;
    QAction* copy = menu.addAction(QStringLiteral("Copy the message"));
    copy->setEnabled(!readable.isEmpty());
    connect(copy, &QAction::triggered, this, [readable] { CopyText(readable); });
    // A second copy item only when the interpreter's text differs from the readable one.
    if (readable != shown && !shown.isEmpty()) {
      QAction* exact = menu.addAction(QStringLiteral("Copy the interpreter's message"));
      connect(exact, &QAction::triggered, this, [shown] { CopyText(shown); });
    }
    // Open in Editor is offered only when LocatedLine finds a positive line and a path is known.
    const int line = LocatedLine(readable, fileName_);
    if (line > 0 && !path_.isEmpty()) {
      menu.addSeparator();
      QAction* open = menu.addAction(QStringLiteral("Open in Editor at Line %1").arg(line));
      // Copied so the action opens the path the menu was shown for.
      const QString path = path_;
      connect(open, &QAction::triggered, this,
              [this, path, line] { OpenInEditor(statusBar_->window(), path, line); });
    }
    menu.exec(statusBar_->mapToGlobal(at));
  });
}

void CStatusReadouts::ShowResults(const TScriptResults& results, const QString& path) {
  const bool any = !results.fileName.isEmpty();
  LabelScript->setVisible(any);
  ButtonMessages->setVisible(any);
  // The time shows only once a repaint has happened and the script is not pending.
  LabelScriptTime->setVisible(any && results.repainted && !results.pending);
  // With no script the stored name, path and readable status keep their earlier values.
  if (!any) return;

  fileName_ = results.fileName;
  path_ = path;
  FitName();
  LabelScript->setToolTip(path);
  ButtonMessages->setText(IndicatorText(results));
  // The warning icon only with errors; otherwise the button has no icon.
  ButtonMessages->setIcon(results.errors > 0
                              ? statusBar_->style()->standardIcon(QStyle::SP_MessageBoxWarning)
                              : QIcon());
  LabelScriptTime->setText(DurationText(results.scriptSeconds));
  LabelScriptTime->setToolTip(QStringLiteral("Last repaint: ") + CostText(results));
  readableStatus_ = results.readableStatus;
  statusBar_->setToolTip(readableStatus_);
}

void CStatusReadouts::FitName() {
  // A sixth of the bar within the bounds: 600 px gives 100, 1200 px gives 160 (capped), 240 px
  // gives 48 (raised).
  const int room = std::clamp(statusBar_->width() / 6, kScriptNameLeast, kScriptNameWidth);
  LabelScript->setText(LabelScript->fontMetrics().elidedText(fileName_, Qt::ElideMiddle, room));
}

QString PixelReadoutText(QPoint pixel, uint32_t canvas, int coverage) {
  // The canvas value is read as alpha in the top byte, then red, green, blue: 0x80FF0000 reads R
  // 255 G 0 B 0 A 128.
  QString text = QStringLiteral("%1, %2: R %3 G %4 B %5 A %6")
                     .arg(pixel.x())
                     .arg(pixel.y())
                     .arg((canvas >> 16) & 0xFF)
                     .arg((canvas >> 8) & 0xFF)
                     .arg(canvas & 0xFF)
                     .arg(canvas >> 24);
  // A negative coverage leaves the coverage out.
  if (coverage >= 0) text += QStringLiteral("  coverage %1").arg(coverage);
  return text;
}

}  // namespace quarnel
