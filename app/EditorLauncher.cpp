/*
 * Builds and starts a command that opens a script at a line. EditorCommand tries the stored
 * setting first: it is split like a shell line, {file} and {line} are filled in, and the file is
 * appended when no {file} appears. Next come $VISUAL and then $EDITOR, given line arguments by
 * LineArguments and wrapped in a terminal when the editor needs one. Otherwise it returns an empty
 * program, meaning the desktop default. OpenInEditor reads the setting, the environment and
 * FindTerminal, then starts the result detached or hands the file to the desktop, warning when
 * that fails. LocatedLine pulls a line number out of error text.
 */
#include "app/EditorLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <initializer_list>

namespace quarnel {

namespace {

// Stored in the default QSettings. SetEditorSetting removes the key rather than storing a blank
// command.
const char kSettingKey[] = "editor/command";

// Exact, case-sensitive match against the program's base name.
bool Among(const QString& name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (name == QLatin1String(n)) return true;
  }
  return false;
}

// Editors that need a terminal to run in.
bool TerminalEditor(const QString& name) {
  return Among(name, {"vi", "vim", "nvim", "view", "nano", "pico", "kak", "micro", "hx", "helix",
                      "joe", "jed", "mg", "ne", "vis", "ed"});
}
// Editors that take "+LINE FILE": those and more.
bool PlusLineEditor(const QString& name) {
  return TerminalEditor(name) ||
         Among(name, {"gvim", "emacs", "emacsclient", "gedit", "gnome-text-editor", "mousepad",
                      "xed", "pluma", "geany"});
}
// Takes "FILE:LINE" as a single argument.
bool ColonLineEditor(const QString& name) { return Among(name, {"subl", "sublime_text", "zed"}); }
bool GotoEditor(const QString& name) {
  return Among(name, {"code", "codium", "code-oss", "vscodium"});
}
// Editors with windows of their own, run as they are even from $EDITOR.
bool GraphicalEditor(const QString& name) {
  // Consulted only for $EDITOR, to decide that a known windowed editor runs without a terminal.
  return ColonLineEditor(name) || GotoEditor(name) ||
         Among(name, {"gvim", "gedit", "gnome-text-editor", "mousepad", "xed", "pluma", "geany",
                      "kate", "kwrite"});
}

// Drops the directory, so "/usr/bin/nvim" matches "nvim", while the full path is still what gets
// run.
QString EditorName(const QString& program) { return QFileInfo(program).fileName(); }

// A command line of the environment or the setting, split as a shell would split it.
QStringList Split(const QString& command) { return QProcess::splitCommand(command); }

}  // namespace

// The tests run in this order, so a name in more than one list takes the first syntax. For
// example, ("code", "a.bs", 12) gives "--goto", "a.bs:12".
QStringList LineArguments(const QString& program, const QString& file, int line) {
  const QString name = EditorName(program);
  if (line < 1) return {file};
  const QString at = QString::number(line);
  if (PlusLineEditor(name)) return {QStringLiteral("+") + at, file};
  if (ColonLineEditor(name)) return {file + u':' + at};
  if (GotoEditor(name)) return {QStringLiteral("--goto"), file + u':' + at};
  if (name == QStringLiteral("kate")) return {QStringLiteral("--line"), at, file};
  return {file};
}

// Only the first word of $TERMINAL is tried, so its own options are dropped. Each candidate is
// looked up on PATH, and the first one found is returned as a full path.
QString FindTerminal(const QProcessEnvironment& env) {
  QStringList candidates;
  const QStringList own = Split(env.value(QStringLiteral("TERMINAL")));
  if (!own.isEmpty()) candidates << own.front();
  candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("xterm");
  for (const QString& c : candidates) {
    const QString found = QStandardPaths::findExecutable(c);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

TEditorCommand EditorCommand(const QString& setting, const QProcessEnvironment& env,
                             const QString& terminal, const QString& file, int line) {
  TEditorCommand c;
  // In the setting a line below 1 becomes "1", while $VISUAL and $EDITOR then get the file alone
  // from LineArguments.
  const QString at = line >= 1 ? QString::number(line) : QStringLiteral("1");
  // A setting that is blank or only spaces splits to nothing and falls through to the environment.
  if (QStringList words = Split(setting); !words.isEmpty()) {
    bool named = false;
    for (QString& w : words) {
      named = named || w.contains(QStringLiteral("{file}"));
      w.replace(QStringLiteral("{file}"), file).replace(QStringLiteral("{line}"), at);
    }
    if (!named) words << file;
    c.program = words.takeFirst();
    c.arguments = words;
    c.source = QStringLiteral("setting");
    return c;
  }
  // $VISUAL wins over $EDITOR, and an unset or empty variable is skipped.
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    QStringList words = Split(env.value(QString::fromLatin1(variable)));
    if (words.isEmpty()) continue;
    const QString program = words.takeFirst();
    // Options written in the variable stay ahead of the line arguments.
    words << LineArguments(program, file, line);
    c.source = QString::fromLatin1(variable);
    // $EDITOR is a terminal's editor by custom unless it is a known graphical one; $VISUAL
    // runs as it is unless it is a known terminal editor.
    const QString name = EditorName(program);
    // EDITOR=nano runs in a terminal and EDITOR=kate does not. VISUAL=nano runs in a terminal,
    // while VISUAL with an unknown name runs directly.
    const bool inTerminal =
        c.source == QStringLiteral("EDITOR") ? !GraphicalEditor(name) : TerminalEditor(name);
    if (inTerminal && !terminal.isEmpty()) {
      c.program = terminal;
      // For example: /usr/bin/xterm -e vim +12 FILE.
      c.arguments = QStringList{QStringLiteral("-e"), program} + words;
    } else {
      c.program = program;
      c.arguments = words;
    }
    return c;
  }
  // The program stays empty here, and OpenInEditor then opens the file itself through the desktop,
  // with no line.
  c.source = QStringLiteral("desktop");
  c.arguments = {file};
  return c;
}

QString EditorSetting() { return QSettings().value(QString::fromLatin1(kSettingKey)).toString(); }

void SetEditorSetting(const QString& command) {
  QSettings settings;
  if (command.trimmed().isEmpty()) {
    settings.remove(QString::fromLatin1(kSettingKey));
  } else {
    settings.setValue(QString::fromLatin1(kSettingKey), command.trimmed());
  }
}

// open() does not block, and the dialog deletes itself once closed. The setting is written only on
// accept, through textValueSelected.
void EditEditorSetting(QWidget* parent) {
  auto* dialog = new QInputDialog(parent);
  dialog->setObjectName(QStringLiteral("DialogEditor"));
  dialog->setWindowTitle(QStringLiteral("Editor Command"));
  dialog->setLabelText(QStringLiteral(
      "The command that opens a script at a line; {file} and {line} stand for them\n"
      "(for example: myeditor --line {line} {file}).\n"
      "Empty: $VISUAL, then $EDITOR in a terminal, else the desktop's default application."));
  dialog->setTextValue(EditorSetting());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                   [](const QString& text) { SetEditorSetting(text); });
  dialog->open();
}

bool OpenInEditor(QWidget* parent, const QString& file, int line) {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The setting and the environment are read again on every call, so a changed command applies at
  // the next open.
  const TEditorCommand c = EditorCommand(EditorSetting(), env, FindTerminal(env), file, line);
  bool started = false;
  if (c.program.isEmpty()) {
    started = QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  } else {
    started = QProcess::startDetached(c.program, c.arguments);
  }
  if (!started) {
    QMessageBox::warning(
        parent, QStringLiteral("Open in Editor"),
        c.program.isEmpty()
            ? QStringLiteral("No application opens %1.").arg(file)
            : QStringLiteral("Cannot start %1 (from %2). Set the editor command in the "
                             "preview's menu.")
                  .arg(c.program, c.source == QStringLiteral("setting")
                                      ? QStringLiteral("the editor setting")
                                      : QStringLiteral("$") + c.source));
  }
  return started;
}

// The name is escaped so its dots match literally, and the first match anywhere wins:
// "brush.bs:42: x" gives 42. An empty name gives 0.
int LocatedLine(const QString& text, const QString& fileName) {
  if (fileName.isEmpty()) return 0;
  const QRegularExpression located(QRegularExpression::escape(fileName) +
                                   QStringLiteral(":(\\d+):"));
  const QRegularExpressionMatch m = located.match(text);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace quarnel
