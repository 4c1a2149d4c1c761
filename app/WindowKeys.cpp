/*
 * Binds the window's shortcuts and opens its file dialog and help box. The constructor creates
 * each QShortcut as a child of the window, active anywhere in it. Each shortcut emits one of the
 * class's signals, calls OpenDialog or ShowHelp, or moves the focus to a slider. The owner
 * connects the signals and may set currentScript before Ctrl+O is pressed. Both dialogs open
 * window-modal without blocking and delete themselves when closed, so no pointer to them is kept.
 */
#include "app/WindowKeys.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>
#include <QSlider>
#include <QWidget>

#ifndef QUARNEL_VERSION
// Used when the build passes no version; the help box then shows "unknown" after the name.
#define QUARNEL_VERSION "unknown"
#endif

namespace quarnel {

namespace {

// The shortcut is parented to the window, which deletes it. Passing `receiver` as the connection's
// context breaks the connection once that object is destroyed, so a lambda capturing it never runs
// after it is gone.
QShortcut* Bind(QWidget* window, const QKeySequence& keys, QObject* receiver,
                std::function<void()> action) {
  auto* shortcut = new QShortcut(keys, window);
  // With this context the keys work while any widget of the window has the focus, not only the
  // shortcut's parent.
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, receiver, std::move(action));
  return shortcut;
}

}  // namespace

// The %1 placeholder takes the version. The text is markup, so ShowHelp sets Qt::RichText rather
// than leaving the format to detection.
QString HelpText() {
  return QStringLiteral(
             "<p><b>Quarnel Tester</b> %1</p>"
             "<p>Drop a brush script (<tt>.bs</tt>) on the window, or open one with Ctrl+O. "
             "The preview is repainted whenever a slider, the pressure box or the script "
             "changes: saving the script in your editor reloads it, keeping the slider "
             "positions of parameters whose labels did not change.</p>"
             "<table>"
             "<tr><td>F5, Ctrl+R&nbsp;&nbsp;</td><td>reload the script, sliders at their "
             "defaults (as the update button)</td></tr>"
             "<tr><td>Ctrl+O</td><td>open a script</td></tr>"
             "<tr><td>Ctrl+L</td><td>show or hide the messages: errors, print and bs_debug "
             "text, the cost of the last repaint</td></tr>"
             "<tr><td>Alt+1 .. Alt+0</td><td>parameter slider 1 .. 10 (then the arrow and "
             "page keys)</td></tr>"
             "<tr><td>Alt+S</td><td>the size slider</td></tr>"
             "<tr><td>F1</td><td>this help</td></tr>"
             "<tr><td>F2</td><td>the scratchpad: paint your own strokes with the brush</td></tr>"
             "<tr><td>Ctrl+Z</td><td>on the scratchpad: take back the last stroke</td></tr>"
             "<tr><td>Ctrl+Backspace</td><td>on the scratchpad: clear it</td></tr>"
             "<tr><td>Ctrl+Shift+S, Ctrl+Shift+O</td><td>on the scratchpad: save the strokes to a "
             "file, open a stroke file</td></tr>"
             "<tr><td>F3</td><td>the dab inspector: each dab's centre and width over the "
             "picture, its numbers when the cursor is on it</td></tr>"
             "<tr><td>Ctrl+wheel, Ctrl+1, 2, 4, 8</td><td>zoom the preview</td></tr>"
             "<tr><td>Ctrl+C, Ctrl+S</td><td>copy or save what the preview shows</td></tr>"
             "<tr><td>Ctrl+K</td><td>keep the seed of the picture shown</td></tr>"
             "</table>"
             "<p>Double-click a slider to type its value; right-click it (or double-click a "
             "parameter's label) to reset it to the script's default. Right-click the preview "
             "for the view's background and the mouse's pressure on the scratchpad; "
             "double-click a located line in the messages (or right-click the status line) to "
             "open the script there in your editor ($VISUAL, then $EDITOR in a terminal, else "
             "the desktop's default; \"Editor Command...\" in the preview's menu sets another)."
             "</p>"
             "<p><tt>quarnel-render --help</tt> renders the same preview without the "
             "window.</p>")
      .arg(QStringLiteral(QUARNEL_VERSION));
}

// As a child of the window, this object lives exactly as long as the window whose shortcuts point
// at it.
CWindowKeys::CWindowKeys(QWidget* window, QSlider* size, const QVector<QSlider*>& params)
    : QObject(window), window_(window) {
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
    Bind(window, keys, this, [this] { emit reloadRequested(); });
  }
  // currentScript may be unset; it then counts as an empty path, and the dialog opens in the home
  // folder.
  Bind(window, QKeySequence(Qt::CTRL | Qt::Key_O), this,
       [this] { OpenDialog(currentScript ? currentScript() : QString()); });
  Bind(window, QKeySequence(Qt::CTRL | Qt::Key_L), this, [this] { emit messagesToggled(); });
  Bind(window, QKeySequence(Qt::Key_F1), this, [this] { ShowHelp(); });
  Bind(window, QKeySequence(Qt::ALT | Qt::Key_S), this, [size] { size->setFocus(); });
  for (int i = 0; i < params.size(); ++i) {
    // Slot i gets digit (i + 1) % 10: slot 0 gets Alt+1, slot 8 gets Alt+9, and slot 9 gets 10 %
    // 10, which is Alt+0.
    const Qt::Key digit = static_cast<Qt::Key>(Qt::Key_0 + (i + 1) % 10);
    QSlider* slider = params[i];
    Bind(window, QKeySequence(Qt::ALT | digit), this, [slider] {
      // A disabled slider is skipped, so the key then does nothing.
      if (slider->isEnabled()) slider->setFocus();
    });
  }
}

void CWindowKeys::OpenDialog(const QString& current) {
  // absolutePath is the folder that holds the file, made absolute, so the dialog starts beside the
  // current script.
  const QString folder = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
  auto* dialog = new QFileDialog(window_, QStringLiteral("Open a brush script"), folder,
                                 QStringLiteral("Brush scripts (*.bs *.BS *.Bs *.bS)"));
  dialog->setObjectName(QStringLiteral("DialogOpen"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  // The dialog frees itself when closed, whether or not a file was chosen.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The chosen path goes from signal to signal, straight to openRequested; a cancelled dialog
  // emits nothing.
  connect(dialog, &QFileDialog::fileSelected, this, &CWindowKeys::openRequested);
  // open() shows the dialog window-modal and returns at once.
  dialog->open();
}

void CWindowKeys::ShowHelp() {
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Quarnel Tester help"),
                              HelpText(), QMessageBox::Close, window_);
  box->setObjectName(QStringLiteral("BoxHelp"));
  box->setTextFormat(Qt::RichText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace quarnel
