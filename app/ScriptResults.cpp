/*
 * Gathers what a preview session knows after a discovery or repaint into one TScriptResults
 * record, and formats durations and the repaint cost line for the readouts. CollectResults builds
 * one report style from the script's path (chunk names, file name, print limit) and uses it for
 * the readable status and, only when asked, the full report. The error count comes from the status
 * and the last repaint's output; the line count comes from both the discovery and repaint outputs.
 * PendingResults fills only the name and path for a script not yet discovered.
 */
#include "app/ScriptResults.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "preview/PreviewSession.h"
#include "preview/ScriptReport.h"
#include "preview/TextDecode.h"

namespace quarnel {

namespace {

QString Decoded(const std::string& bytes) {
  return QString::fromStdString(DecodeScriptText(bytes));
}

// Lines of print and bs_debug text; a print text not ended by a line break counts its last
// line too.
int OutputLines(const CScriptOutput& output) {
  int lines = 0;
  for (const CScriptOutput::TEntry& e : output.Entries()) {
    if (e.kind == CScriptOutput::EKind::kDebug) {
      ++lines;
    } else if (e.kind == CScriptOutput::EKind::kPrint) {
      // Each line break ends a line: "a\nb" gives 1 here plus 1 below for the unended "b", so 2;
      // "a\n" gives 1; an empty text gives 0.
      lines += static_cast<int>(std::count(e.text.begin(), e.text.end(), '\n'));
      if (!e.text.empty() && e.text.back() != '\n') ++lines;
    }
  }
  return lines;
}

// The distinct errors of main and last but the status's own cause: a stop fails every call
// after it with the stop message, which the status already counts.
int RuntimeErrors(const CScriptOutput& output, const std::string& status) {
  int errors = 0;
  for (const TErrorCount& e : DistinctErrors(output)) {
    // Errors for which IsMissingMain holds are left out as well as the one equal to the status.
    if (!IsMissingMain(e.text) && e.text != status) ++errors;
  }
  return errors;
}

}  // namespace

TScriptResults CollectResults(const CPreviewSession& session, const QString& path,
                              bool withReport) {
  TScriptResults r;
  // No path means no script yet: the default record, with an empty file name, is returned.
  if (path.isEmpty()) return r;
  const std::string file = QFile::encodeName(path).toStdString();
  TReportStyle style;
  style.maxPrinted = kMaxShownPrint;
  style.summaryFirst = true;
  style.names = ScriptChunkNames(file);
  style.fileName = QFile::encodeName(QFileInfo(path).fileName()).toStdString();

  r.fileName = QFileInfo(path).fileName();
  r.path = path;
  r.status = Decoded(session.Status());
  r.readableStatus = Decoded(ReadableLocations(session.Status(), style.names, style.fileName));
  r.loaded = session.Status() == "OK";
  // Any status other than "OK" is passed to the report as the stop message.
  if (!r.loaded) style.stopMessage = session.Status();
  if (withReport) {
    r.report = Decoded(ScriptReport(session.LastDiscoveryOutput(), &session.LastOutput(), style));
  }
  // A failed load counts once, plus the distinct runtime errors not equal to it: status S with
  // distinct errors S and T gives 1 + 1 = 2.
  r.errors = (r.loaded ? 0 : 1) + RuntimeErrors(session.LastOutput(), session.Status());
  r.lines = OutputLines(session.LastDiscoveryOutput()) + OutputLines(session.LastOutput());
  r.repainted = session.RepaintCount() > 0;
  r.mainCalls = session.LastMainCalls();
  r.scriptSeconds = session.LastScriptSeconds();
  r.repaintSeconds = session.LastRepaintSeconds();
  return r;
}

TScriptResults PendingResults(const QString& path) {
  TScriptResults r;
  r.fileName = QFileInfo(path).fileName();
  r.path = path;
  r.status = path;
  // While pending, both status texts show the path itself.
  r.readableStatus = path;
  r.pending = true;
  return r;
}

QString DurationText(double seconds) {
  const double ms = seconds * 1000.0;
  // The thresholds test the unrounded value: 0.0021 s gives "2.1 ms", 0.014 s gives "14 ms", and
  // 0.00999 s is still under 10 and prints "10.0 ms".
  if (ms < 10.0) return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
  if (ms < 1000.0) return QString::number(ms, 'f', 0) + QStringLiteral(" ms");
  return QString::number(seconds, 'f', 2) + QStringLiteral(" s");
}

QString CostText(const TScriptResults& results) {
  return QStringLiteral("main: %1 call%2, %3 in the script, %4 in all")
      .arg(results.mainCalls)
      .arg(results.mainCalls == 1 ? QString() : QStringLiteral("s"))
      .arg(DurationText(results.scriptSeconds))
      .arg(DurationText(results.repaintSeconds));
}

}  // namespace quarnel
