// "Open in editor": the script opened at a line in the author's own editor. The command comes
// from, in this order: the setting kept between runs (a command line in which {file} and
// {line} stand for the script and the line), $VISUAL, $EDITOR (run in a terminal, as a
// terminal editor needs one), and else the desktop's default application for the file, which
// is given no line. The line is passed in the syntax the editor's name calls for: "+LINE FILE"
// (vi, vim, nvim, emacs, nano, kak, gedit and the like), "FILE:LINE" (subl, zed),
// "--goto FILE:LINE" (code, codium), "--line LINE FILE" (kate); an editor of another name is
// given the file alone, and the setting serves it.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

namespace quarnel {

struct TEditorCommand {
  QString program;  // empty: the desktop's default application opens the file
  QStringList arguments;
  QString source;  // what chose it: "setting", "VISUAL", "EDITOR", "desktop"
};

// The command that opens `file` at `line` (1 and up; below 1: the file alone). `terminal` is
// the terminal program to run a terminal editor in ("" when none is found: the editor is run
// as it is).
TEditorCommand EditorCommand(const QString& setting, const QProcessEnvironment& env,
                             const QString& terminal, const QString& file, int line);
// The arguments that open `file` at `line` with the editor named `program` (a path or a name).
QStringList LineArguments(const QString& program, const QString& file, int line);
// The terminal to run a terminal editor in: $TERMINAL, else x-terminal-emulator, else xterm,
// as found on the PATH; "" when none is.
QString FindTerminal(const QProcessEnvironment& env);

// The editor setting kept between runs (QSettings "editor/command"); "" when not set.
QString EditorSetting();
void SetEditorSetting(const QString& command);
// Asks for the setting in a small dialog (not waited for).
void EditEditorSetting(QWidget* parent);

// Starts the editor on `file` at `line`, detached; false with a message box when it could not
// be started.
bool OpenInEditor(QWidget* parent, const QString& file, int line);

// The line of the first location "FILE:LINE:" of the script named `fileName` in `text`; 0
// when there is none.
int LocatedLine(const QString& text, const QString& fileName);

}  // namespace quarnel
