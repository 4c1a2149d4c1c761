/*
 * Builds the messages panel (a cost label, Copy and close buttons over a read-only, wrapping,
 * fixed-width text view) and fills it from a TScriptResults. ShowResults keeps the script's path
 * and file name. LineAt uses them to find the script line a text block names, and both the
 * double-click filter and the context menu's "Open in Editor" pass that line to OpenInEditor. The
 * text is kept with its tabs as written, apart from the shown copy whose tabs are expanded, so
 * Copy gives what the script wrote.
 */
#include "app/MessagesPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/EditorLauncher.h"

namespace quarnel {

namespace {

constexpr int kTabColumns = 8;

}  // namespace

// Example: in "ab\tc" the tab sits at column 2, so 8 - 2 % 8 = 6 spaces fill to column 8 and 'c'
// lands there. A tab already at column 8 gives a full 8 spaces, never zero, and a newline restarts
// the count.
QString ExpandTabs(const QString& text) {
  QString out;
  out.reserve(text.size());
  int column = 0;
  for (const QChar c : text) {
    if (c == u'\t') {
      const int spaces = kTabColumns - column % kTabColumns;
      out.append(QString(spaces, u' '));
      column += spaces;
    } else {
      out.append(c);
      column = c == u'\n' ? 0 : column + 1;
    }
  }
  return out;
}

CMessagesPanel::CMessagesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PanelMessages"));
  setAutoFillBackground(true);

  LabelCost = new QLabel(this);
  LabelCost->setObjectName(QStringLiteral("LabelCost"));
  LabelCost->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ButtonCopy = new QToolButton(this);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  ButtonCopy->setText(QStringLiteral("Copy"));
  ButtonCopy->setToolTip(QStringLiteral("Copy all the messages"));
  ButtonCopy->setAutoRaise(true);
  ButtonClose = new QToolButton(this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  ButtonClose->setToolTip(QStringLiteral("Hide the messages (Ctrl+L)"));
  ButtonClose->setAutoRaise(true);

  TextMessages = new QPlainTextEdit(this);
  TextMessages->setObjectName(QStringLiteral("TextMessages"));
  TextMessages->setReadOnly(true);
  // Long lines wrap, at a word where there is one, so that a location at the end is seen.
  TextMessages->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TextMessages->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  TextMessages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  TextMessages->setPlaceholderText(QStringLiteral("No script loaded."));
  TextMessages->setContextMenuPolicy(Qt::CustomContextMenu);
  TextMessages->setToolTip(
      QStringLiteral("Double-click a line that names the script's file and line to open it "
                     "there in your editor"));
  // The filter is on the viewport, not the editor, because the viewport receives the mouse
  // double-clicks that eventFilter turns into editor openings.
  TextMessages->viewport()->installEventFilter(this);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 2, 2, 0);
  header->addWidget(LabelCost, 1);
  header->addWidget(ButtonCopy);
  header->addWidget(ButtonClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(header);
  layout->addWidget(TextMessages, 1);

  connect(ButtonCopy, &QToolButton::clicked, this, &CMessagesPanel::CopyAll);
  connect(ButtonClose, &QToolButton::clicked, this, &CMessagesPanel::closeClicked);
  connect(TextMessages, &QPlainTextEdit::customContextMenuRequested, this,
          [this](const QPoint& at) {
            // The menu returned by createStandardContextMenu belongs to the caller; the unique_ptr
            // deletes it once exec returns.
            std::unique_ptr<QMenu> menu(TextMessages->createStandardContextMenu(at));
            menu->addSeparator();
            // The line is read at the right-click point before the menu opens, and the open action
            // captures it by value; 0 gives the entry without a line number.
            const int line = LineAt(at);
            QAction* open =
                menu->addAction(line > 0 ? QStringLiteral("Open in Editor at Line %1").arg(line)
                                         : QStringLiteral("Open in Editor"));
            open->setEnabled(!path_.isEmpty());
            connect(open, &QAction::triggered, this,
                    [this, line] { OpenInEditor(window(), path_, line); });
            QAction* setting = menu->addAction(QStringLiteral("Editor Command..."));
            connect(setting, &QAction::triggered, this, [this] { EditEditorSetting(window()); });
            menu->exec(TextMessages->viewport()->mapToGlobal(at));
          });
}

void CMessagesPanel::ShowResults(const TScriptResults& results) {
  path_ = results.path;
  fileName_ = results.fileName;
  // An empty file name means no script: everything is cleared, so the placeholder shows and Copy
  // gives an empty text.
  if (results.fileName.isEmpty()) {
    LabelCost->clear();
    TextMessages->clear();
    text_.clear();
    return;
  }
  // The cost is shown only for a finished repaint; a pending load shows the file name, "loading…"
  // and no report.
  LabelCost->setText(results.repainted && !results.pending
                         ? QStringLiteral("Last repaint: ") + CostText(results)
                         : QString());
  QString text = results.fileName + QStringLiteral(": ") +
                 (results.pending ? QStringLiteral("loading…") : results.readableStatus) + u'\n';
  if (!results.pending) {
    text += results.report.isEmpty() ? QStringLiteral("(no output)\n") : results.report;
  }
  text_ = text;
  // Where the reader was stays in view from repaint to repaint.
  const int scrolled = TextMessages->verticalScrollBar()->value();
  TextMessages->setPlainText(ExpandTabs(text));
  // Setting the text resets the scroll bar, so its old value is put back; with a shorter text the
  // scroll bar clamps it to its new range.
  TextMessages->verticalScrollBar()->setValue(scrolled);
}

int CMessagesPanel::LineAt(QPoint viewportPoint) const {
  const QTextBlock block = TextMessages->cursorForPosition(viewportPoint).block();
  // The whole block (paragraph) under the point is matched, not just the wrapped visual row the
  // point falls on.
  return LocatedLine(block.text(), fileName_);
}

bool CMessagesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TextMessages->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int line = LineAt(mouse->position().toPoint());
    // Only a double-click on a line that names a script line, with a known path, is consumed; any
    // other double-click reaches the text view, for example to select a word.
    if (line > 0 && !path_.isEmpty()) {
      emit openRequested(line);
      OpenInEditor(window(), path_, line);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CMessagesPanel::CopyAll() {
  // Text() is the unexpanded text, so the clipboard gets the script's tabs, not spaces.
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(Text());
}

}  // namespace quarnel
