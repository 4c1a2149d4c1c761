// Reading the window at a glance: the messages panel's tabs and wrapping, the status line cut
// so that the line and message stay, one cause counted once, the pixel readout of the canvas
// as painted, the view's background, the dab inspector, typed and reset slider values, the
// editor command, and what the window shows while a dropped script is discovered.
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "WindowTestSupport.h"
#include "app/DabInspector.h"
#include "app/EditorLauncher.h"
#include "app/FormMain.h"
#include "app/MessagesPanel.h"
#include "app/PreviewArea.h"
#include "app/ScratchPad.h"
#include "app/SliderCaptions.h"
#include "app/SliderEdit.h"
#include "app/StatusLine.h"
#include "app/StatusReadouts.h"
#include "app/WindowKeys.h"

using quarnel::EViewBackground;
using quarnel::TFormMain;
using quarnel::TPreviewArea;

class WindowInspectTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    form_ = new TFormMain;
    quarnel_test::ShowAndWait(*form_);
    form_->Timer->stop();
  }
  void cleanup() {
    delete form_;
    form_ = nullptr;
  }

  // print's tabs stand as columns of eight in the panel, and stay tabs in the copied text;
  // a line longer than the panel wraps, so that its end is seen.
  void panelKeepsTabsAndWraps() {
    QVERIFY(quarnel_test::DropFiles(
        *form_, {Script("tabs.bs",
                        "function main(x, y, p)\n"
                        "  if not said then print('fifth dab', 1.5, 2.25, 0.5) said = true end\n"
                        "end\n"
                        "print(string.rep('word ', 60) .. '(in main, line 34)')\n")}));
    form_->ShowMessages(true);
    const QString copied = form_->PanelMessages->Text();
    QVERIFY2(copied.contains(QStringLiteral("fifth dab\t1.5\t2.25\t0.5\n")), qPrintable(copied));
    const QString shown = form_->PanelMessages->TextMessages->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("fifth dab       1.5     2.25    0.5\n")),
             qPrintable(shown));
    QCOMPARE(quarnel::ExpandTabs(QStringLiteral("a\tbc\n12345678\tx\t")),
             QStringLiteral("a       bc\n12345678        x       "));

    QPlainTextEdit* text = form_->PanelMessages->TextMessages;
    QTextBlock block = text->document()->begin();
    while (block.isValid() && !block.text().endsWith(QStringLiteral("(in main, line 34)"))) {
      block = block.next();
    }
    QVERIFY(block.isValid());
    QVERIFY2(block.layout()->lineCount() > 1, "the long line is not wrapped");
    const QTextLine last = block.layout()->lineAt(block.layout()->lineCount() - 1);
    QVERIFY(last.naturalTextWidth() <= text->viewport()->width());
  }

  // The interpreter's message stays the status line's text; it is drawn with its chunk name
  // cut first, so that the line and the message are readable, and never under the readouts.
  void statusLineKeepsTheLineAndMessage_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("default width") << TFormMain::kClientWidth;
    QTest::newRow("smallest window") << 0;
  }
  void statusLineKeepsTheLineAndMessage() {
    QFETCH(int, width);
    QVERIFY(quarnel_test::DropFiles(
        *form_, {Script("long_first_line.bs",
                        "-- a brush with round dots along the stroke, spaced by the parameter\n"
                        "function main(x, y, p)\n"
                        "  if then end\n"
                        "end\n")}));
    const QString status = form_->StatusBar->currentMessage();
    QVERIFY2(status.startsWith(QStringLiteral("[string \"-- a brush with round dots")),
             qPrintable(status));
    QVERIFY(status.contains(QStringLiteral("]:3: unexpected symbol near 'then'")));
    form_->resize(width > 0 ? width : form_->minimumWidth(), form_->height());
    QTest::qWait(20);
    const QString shown = form_->StatusBar->ShownMessage();
    QVERIFY2(shown.contains(QStringLiteral(":3: ")), qPrintable(shown));
    if (width > 0) {
      QVERIFY2(shown.endsWith(QStringLiteral(":3: unexpected symbol near 'then'")),
               qPrintable(shown));
    }
    QVERIFY(form_->StatusBar->MessageRect().right() < form_->Readouts->LabelScript->x());
    QVERIFY(form_->StatusBar->fontMetrics().horizontalAdvance(shown) <=
            form_->StatusBar->MessageRect().width());
  }

  // The cutting rule on its own: whole when it fits; the chunk name cut; the chunk name gone
  // and the message cut at its end; other text cut in the middle.
  void statusElisionRule() {
    const QFontMetrics fm(form_->StatusBar->font());
    const QString text = QStringLiteral(
        "[string \"-- dotted.bs: round dots along the stroke...\"]:21: attempt to perform "
        "arithmetic on global 'ring' (a nil value)");
    QCOMPARE(quarnel::ElideStatusText(text, fm, fm.horizontalAdvance(text)), text);
    const QString tail =
        QStringLiteral("\"]:21: attempt to perform arithmetic on global 'ring' (a nil value)");
    const QString cut = quarnel::ElideStatusText(text, fm, fm.horizontalAdvance(tail) + 80);
    QVERIFY2(cut.startsWith(QStringLiteral("[string \"-- ")) && cut.endsWith(tail),
             qPrintable(cut));
    QVERIFY(cut.contains(QChar(0x2026)));
    const QString gone = quarnel::ElideStatusText(text, fm, fm.horizontalAdvance(tail));
    QVERIFY2(gone.startsWith(QStringLiteral("…:21: attempt")), qPrintable(gone));
    const QString narrow = quarnel::ElideStatusText(text, fm, 60);
    QVERIFY2(narrow.startsWith(QStringLiteral("…:21:")) && narrow.endsWith(QChar(0x2026)),
             qPrintable(narrow));
    const QString stop = QStringLiteral(
        "the script was stopped: it ran longer than the 2 s allowed for the repaint (in main, "
        "line 7)");
    const QString middle = quarnel::ElideStatusText(stop, fm, fm.horizontalAdvance(stop) / 2);
    QVERIFY2(middle.endsWith(QStringLiteral("line 7)")), qPrintable(middle));
  }

  // A loop stopped in main is one cause: one error in the indicator, said once in the panel
  // (no count of the dabs the stop refused), and the dabs after it marked as not run.
  void oneCauseCountedOnce() {
    QVERIFY(quarnel_test::DropFiles(*form_, {Script("runaway.bs",
                                                    "local n = 0\n"
                                                    "function main(x, y, p)\n"
                                                    "  n = n + 1\n"
                                                    "  if n == 5 then while true do end end\n"
                                                    "end\n")}));
    QVERIFY2(form_->StatusBar->currentMessage().contains(QStringLiteral("(in main, line 4)")),
             qPrintable(form_->StatusBar->currentMessage()));
    QCOMPARE(form_->Readouts->ButtonMessages->text(), QStringLiteral("1 error"));
    form_->ShowMessages(true);
    const QString text = form_->PanelMessages->Text();
    QVERIFY2(!text.contains(QStringLiteral("error (")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("stopped (nothing ran after it): the script was stopped")),
             1);
    QVERIFY2(form_->PanelMessages->LabelCost->text().contains(QStringLiteral("main: 5 calls")),
             qPrintable(form_->PanelMessages->LabelCost->text()));

    const auto& dabs = form_->Session().LastInspection().dabs;
    QVERIFY(dabs.size() > 5);
    for (size_t i = 0; i < dabs.size(); ++i) {
      QCOMPARE(dabs[i].ran, i < 5);
      QCOMPARE(dabs[i].failed, i >= 4);
    }
    QCOMPARE(form_->DabError(4), QStringLiteral("not run: the script was stopped"));
  }

  // The readout gives the canvas pixel as painted, straight alpha, where the preview shows it
  // over the checkerboard; in draw mode 1 with the stroke layer's coverage. bs_pixel_set at
  // opacity 128 onto an empty pixel keeps A = floor(255 x 129 / 256) = 128.
  void readoutOfTheCanvasPixel_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("readout");
    QTest::newRow("mode 0") << QByteArray(
                                   "function main(x, y, p)\n"
                                   "  if not done then bs_pixel_set(10, 10, 200, 100, 50, 128) "
                                   "done = true end\n"
                                   "end\n")
                            << QStringLiteral("10, 10: R 200 G 100 B 50 A 128");
    // Coverage 128, painted in the pen colour (black) as the stroke ends.
    QTest::newRow("mode 1") << QByteArray(
                                   "bs_setmode(1)\n"
                                   "function main(x, y, p)\n"
                                   "  if not done then bs_pixel_set(10, 10, 200, 100, 50, 128) "
                                   "done = true end\n"
                                   "end\n")
                            << QStringLiteral("10, 10: R 0 G 0 B 0 A 128  coverage 128");
  }
  void readoutOfTheCanvasPixel() {
    QFETCH(QByteArray, script);
    QFETCH(QString, readout);
    QVERIFY(quarnel_test::DropFiles(*form_, {Script("pixel.bs", script)}));
    QTest::mouseMove(form_->PreviewArea, QPoint(10, 10));
    QCOMPARE(form_->PixelReadout->text(), readout);
    QCOMPARE(form_->Preview().GetPixel(10, 10) >> 24, 0xffu);  // the picture is opaque there
    QTest::mouseMove(form_->PreviewArea, QPoint(12, 10));
    QVERIFY2(form_->PixelReadout->text().endsWith(script.startsWith("bs_setmode")
                                                      ? QStringLiteral("A 0  coverage 0")
                                                      : QStringLiteral("A 0")),
             qPrintable(form_->PixelReadout->text()));
  }

  // A plain background is composed from the canvas here, for the view only: the pixels the
  // preview was painted with stay as they were. White: (200 x 128 + 255 x 127) / 255 = 227,
  // (100 x 128 + 32385) / 255 = 177, (50 x 128 + 32385) / 255 = 152; black: 100, 50, 25; grey
  // 128: 164, 113, 88.
  void backgroundIsTheViewsOnly_data() {
    QTest::addColumn<int>("background");
    QTest::addColumn<uint>("pixel");
    QTest::newRow("white") << int(EViewBackground::kWhite) << 0xffe3b198u;
    QTest::newRow("grey") << int(EViewBackground::kGrey) << 0xffa47158u;
    QTest::newRow("black") << int(EViewBackground::kBlack) << 0xff643219u;
  }
  void backgroundIsTheViewsOnly() {
    QFETCH(int, background);
    QFETCH(uint, pixel);
    QVERIFY(quarnel_test::DropFiles(
        *form_, {Script("bg.bs",
                        "function main(x, y, p)\n"
                        "  if not done then bs_pixel_set(10, 10, 200, 100, 50, 128) done = true "
                        "end\n"
                        "end\n")}));
    TPreviewArea* area = form_->PreviewArea;
    QCOMPARE(area->Background(), EViewBackground::kChecker);
    QCOMPARE(area->ShownImage(), &form_->Preview());
    const uint32_t painted = form_->Preview().GetPixel(10, 10);
    const uint32_t corner = form_->Preview().GetPixel(1, 1);
    area->BackgroundAction[background]->trigger();
    QCOMPARE(int(area->Background()), background);
    QCOMPARE(area->ShownImage()->GetPixel(10, 10), pixel);
    QCOMPARE(area->ShownImage()->GetPixel(1, 1),
             quarnel::BackgroundColour(EViewBackground(background)));
    QCOMPARE(form_->Preview().GetPixel(10, 10), painted);
    QCOMPARE(form_->Preview().GetPixel(1, 1), corner);
    const QImage grabbed =
        form_->grab(area->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(grabbed.pixel(10, 10), QRgb(pixel));
  }

  // The inspector is off at start; on, it lists every dab main was called for (the brush's
  // own count of calls), and the dab under the cursor is named with its numbers.
  void inspectorListsEveryDab() {
    QVERIFY(quarnel_test::DropFiles(
        *form_, {Script("dabs.bs",
                        "function main(x, y, p)\n"
                        "  bs_ellipse(x, y, bs_width(), bs_width(), 0, 0, 0, 0, 255)\n"
                        "  if p > 0.9 and not failed then failed = true; error('too hard') end\n"
                        "end\n")}));
    TPreviewArea* area = form_->PreviewArea;
    QVERIFY(!area->InspectorAction->isChecked());
    QVERIFY(!area->Inspector().on);
    const auto& dabs = form_->Session().LastInspection().dabs;
    QCOMPARE(static_cast<int64_t>(dabs.size()), form_->Session().LastMainCalls());
    QVERIFY(dabs.size() > 250);
    int failed = 0;
    size_t failedAt = 0;
    for (size_t i = 0; i < dabs.size(); ++i) {
      QVERIFY(dabs[i].ran);
      // The default size 10, ratio 0, the pressure box ticked: 10 p, the half width at least
      // 0.1.
      QVERIFY(std::abs(dabs[i].width - std::max(0.2, 10.0 * dabs[i].pressure)) < 1e-9);
      if (dabs[i].failed) {
        ++failed;
        failedAt = i;
      }
    }
    QCOMPARE(failed, 1);
    QVERIFY2(form_->DabError(int(failedAt)).endsWith(QStringLiteral("dabs.bs:3: too hard")),
             qPrintable(form_->DabError(int(failedAt))));

    QTest::keyClick(form_, Qt::Key_F3);
    QVERIFY(area->Inspector().on);
    QSignalSpy hovered(area, &TPreviewArea::dabHovered);
    const auto& d = dabs[failedAt];
    QTest::mouseMove(area, QPoint(int(std::floor(d.x)), int(std::floor(d.y))));
    QVERIFY(!hovered.isEmpty());
    const int index = hovered.last().at(0).toInt();
    QVERIFY(index >= 0);
    const QString described = area->Inspector().Describe(index);
    QVERIFY2(described.startsWith(QStringLiteral("dab %1: x ").arg(index + 1)),
             qPrintable(described));
    QCOMPARE(quarnel::DabText(7, d, QStringLiteral("oops")).section(u'\n', 1),
             QStringLiteral("error: oops"));
    QVERIFY(quarnel::DabText(7, d, QString())
                .contains(QStringLiteral("x %1, y %2, pressure %3")
                              .arg(d.x, 0, 'f', 2)
                              .arg(d.y, 0, 'f', 2)
                              .arg(d.pressure, 0, 'f', 3)));
    QTest::keyClick(form_, Qt::Key_F3);
    QVERIFY(!area->Inspector().on);
  }

  // On the scratchpad the inspector shows the pad's dabs: a stroke painted live lists the
  // same dabs as the same stroke replayed.
  void inspectorOnThePad() {
    QVERIFY(quarnel_test::DropFiles(
        *form_,
        {Script("pad.bs", "function main(x, y, p) bs_rect(x, y, 2, 2, 0, 0, 0, 255) end\n")}));
    form_->ScratchPad->ToggleAction()->trigger();
    QVERIFY(quarnel_test::WaitIdle(*form_));
    TPreviewArea* area = form_->PreviewArea;
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    for (int x = 50; x <= 200; x += 10) {
      QMouseEvent move(QEvent::MouseMove, QPointF(x, 60 + x / 4),
                       area->mapToGlobal(QPointF(x, 60 + x / 4)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(area, &move);
    }
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(200, 110));
    QVERIFY(quarnel_test::WaitIdle(*form_));
    const auto live = form_->ScratchPad->Session().LastInspection().dabs;
    QVERIFY(live.size() > 10);
    QCOMPARE(&form_->ShownInspection(), &form_->ScratchPad->Session().LastInspection());
    form_->ScratchPad->Session().Replay();
    QVERIFY(quarnel_test::WaitIdle(*form_));
    const auto& replayed = form_->ScratchPad->Session().LastInspection().dabs;
    QCOMPARE(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
      QCOMPARE(replayed[i].x, live[i].x);
      QCOMPARE(replayed[i].y, live[i].y);
      QCOMPARE(replayed[i].width, live[i].width);
    }
  }

  // A double-click on a slider types its value (kept within the range; Escape leaves it as it
  // was); the context menu's reset and a double-click on the label put back the default.
  void typedAndResetValues() {
    QVERIFY(
        quarnel_test::DropFiles(*form_, {Script("typed.bs",
                                                "function param1() return 'Gap', 10, 90, 30 end\n"
                                                "function default_size() return 24, 0 end\n"
                                                "function main(x, y, p) end\n")}));
    QSlider* gap = form_->TrackBar[0];
    const int repaints = form_->RepaintCount();
    QTest::mouseDClick(gap, Qt::LeftButton);
    QSpinBox* box = form_->SliderEdit->Editor();
    QVERIFY(box != nullptr);
    QCOMPARE(box->value(), gap->value());
    QCOMPARE(box->minimum(), 10);
    QCOMPARE(box->maximum(), 90);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("77"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(gap->value(), 77);
    QCOMPARE(form_->Session().params[0].position, 77);
    QVERIFY(quarnel_test::WaitIdle(*form_));
    QVERIFY(form_->RepaintCount() > repaints);
    QCOMPARE(form_->Settings().property.value[0], 77);

    QTest::mouseDClick(gap, Qt::LeftButton);
    box = form_->SliderEdit->Editor();
    QVERIFY(box != nullptr);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(gap->value(), 77);
    QVERIFY(form_->SliderEdit->Editor() == nullptr);

    QTest::mouseDClick(form_->Label[0], Qt::LeftButton);
    QCOMPARE(gap->value(), 30);
    form_->TrackBarSize->setValue(100);
    form_->SliderEdit->Reset(form_->TrackBarSize);
    QCOMPARE(form_->TrackBarSize->value(), 24);
    // A slot without a parameter offers nothing to type.
    QTest::mouseDClick(form_->TrackBar[1], Qt::LeftButton);
    QVERIFY(form_->SliderEdit->Editor() == nullptr);
  }

  // A keyboard step shows the value beside the handle for a moment only.
  void sizePopupDoesNotLinger() {
    form_->TrackBarSize->setFocus();
    QTest::keyClick(form_->TrackBarSize, Qt::Key_Right);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Size: ")));
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), quarnel::kKeyboardPopupMs + 1500);
  }

  // While a dropped script is discovered, the readouts and the panel name it and nothing of
  // the script before it.
  void discoveryClearsThePreviousScriptsMessages() {
    QVERIFY(quarnel_test::DropFiles(*form_, {Script("first.bs", "print('from the first')\n")}));
    form_->ShowMessages(true);
    QVERIFY(form_->PanelMessages->Text().contains(QStringLiteral("from the first")));
    form_->OnDroppedFile(Script("second.bs", "print('from the second')\n"));
    QCOMPARE(form_->Readouts->ButtonMessages->text(), QStringLiteral("loading…"));
    QCOMPARE(form_->Readouts->LabelScript->text(), QStringLiteral("second.bs"));
    QVERIFY(form_->Readouts->LabelScriptTime->isHidden());
    QCOMPARE(form_->PanelMessages->Text(), QStringLiteral("second.bs: loading…\n"));
    QVERIFY(form_->PanelMessages->LabelCost->text().isEmpty());
    QVERIFY(quarnel_test::WaitIdle(*form_));
    QVERIFY(form_->PanelMessages->Text().contains(QStringLiteral("from the second")));
    // The twelve loads of the discovery and the repaint's.
    QCOMPARE(form_->Readouts->ButtonMessages->text(), QStringLiteral("13 lines"));
  }

  // F1's help names the scratchpad's keys and the inspector's, not only the preview's.
  void helpListsEveryKey() {
    const QString help = quarnel::HelpText();
    for (const char* key : {"F2", "F3", "Ctrl+Z", "Ctrl+Backspace", "Ctrl+Shift+S", "Ctrl+Shift+O",
                            "Ctrl+K", "Double-click a slider"}) {
      QVERIFY2(help.contains(QString::fromLatin1(key)), key);
    }
  }

  // The editor's command line: the setting first, then $VISUAL, then $EDITOR in a terminal,
  // else the desktop's default; the line in the syntax the editor's name calls for.
  void editorCommands_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("visual");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QStringList>("command");
    const QString t = QStringLiteral("/usr/bin/x-terminal-emulator");
    const QString f = QStringLiteral("/w/brush.bs");
    QTest::newRow("vim in a terminal") << ""
                                       << "vim"
                                       << "" << t << QStringList{t, "-e", "vim", "+12", f};
    QTest::newRow("code takes --goto")
        << ""
        << "code --wait"
        << "nano" << t << QStringList{"code", "--wait", "--goto", f + ":12"};
    QTest::newRow("subl takes FILE:LINE") << ""
                                          << "/opt/bin/subl"
                                          << "" << t << QStringList{"/opt/bin/subl", f + ":12"};
    QTest::newRow("emacsclient as it is") << ""
                                          << "emacsclient -n"
                                          << "" << t << QStringList{"emacsclient", "-n", "+12", f};
    QTest::newRow("EDITOR in a terminal") << ""
                                          << ""
                                          << "kak" << t << QStringList{t, "-e", "kak", "+12", f};
    QTest::newRow("graphical EDITOR") << ""
                                      << ""
                                      << "gedit" << t << QStringList{"gedit", "+12", f};
    QTest::newRow("kate's --line") << ""
                                   << "kate"
                                   << "" << t << QStringList{"kate", "--line", "12", f};
    QTest::newRow("no terminal") << ""
                                 << ""
                                 << "nano"
                                 << "" << QStringList{"nano", "+12", f};
    QTest::newRow("unknown editor") << ""
                                    << "myedit"
                                    << "" << t << QStringList{"myedit", f};
    QTest::newRow("setting") << "ed2 --at {line} \"{file}\""
                             << "vim"
                             << "" << t << QStringList{"ed2", "--at", "12", f};
    QTest::newRow("setting without {file}") << "ed2 -l {line}"
                                            << ""
                                            << "" << t << QStringList{"ed2", "-l", "12", f};
    QTest::newRow("desktop default") << ""
                                     << ""
                                     << "" << t << QStringList{"", f};
  }
  void editorCommands() {
    QFETCH(QString, setting);
    QFETCH(QString, visual);
    QFETCH(QString, editor);
    QFETCH(QString, terminal);
    QFETCH(QStringList, command);
    QProcessEnvironment env;
    if (!visual.isEmpty()) env.insert(QStringLiteral("VISUAL"), visual);
    if (!editor.isEmpty()) env.insert(QStringLiteral("EDITOR"), editor);
    const quarnel::TEditorCommand c =
        quarnel::EditorCommand(setting, env, terminal, QStringLiteral("/w/brush.bs"), 12);
    QCOMPARE(QStringList{c.program} + c.arguments, command);
  }

  // The setting is kept between runs; a located line names the line to open.
  void editorSettingAndLocations() {
    quarnel::SetEditorSetting(QStringLiteral("  ed2 +{line} {file} "));
    QCOMPARE(QSettings().value(QStringLiteral("editor/command")).toString(),
             QStringLiteral("ed2 +{line} {file}"));
    QCOMPARE(quarnel::EditorSetting(), QStringLiteral("ed2 +{line} {file}"));
    quarnel::SetEditorSetting(QString());
    QVERIFY(quarnel::EditorSetting().isEmpty());
    QCOMPARE(quarnel::LocatedLine(QStringLiteral("error (3 dabs): dots.bs:21: attempt"),
                                  QStringLiteral("dots.bs")),
             21);
    QCOMPARE(quarnel::LocatedLine(QStringLiteral("other.bs:21: x"), QStringLiteral("dots.bs")), 0);
    QCOMPARE(quarnel::LocatedLine(QStringLiteral("dots.bs: no line"), QStringLiteral("dots.bs")),
             0);
  }

  // A double-click on a located line of the panel opens the script there (the setting names a
  // harmless program here).
  void panelOpensTheLine() {
    quarnel::SetEditorSetting(QStringLiteral("true {file} {line}"));
    QVERIFY(quarnel_test::DropFiles(
        *form_, {Script("located.bs", "function main(x, y, p)\n  nothing()\nend\n")}));
    form_->ShowMessages(true);
    QPlainTextEdit* text = form_->PanelMessages->TextMessages;
    QTextBlock block = text->document()->begin();
    while (block.isValid() && !block.text().contains(QStringLiteral("located.bs:2:"))) {
      block = block.next();
    }
    QVERIFY(block.isValid());
    QTextCursor cursor(block);
    const QPoint at = text->cursorRect(cursor).center() + QPoint(4, 0);
    QCOMPARE(form_->PanelMessages->LineAt(at), 2);
    QSignalSpy opened(form_->PanelMessages, &quarnel::CMessagesPanel::openRequested);
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toInt(), 2);
    quarnel::SetEditorSetting(QString());
  }

 private:
  QString Script(const char* name, const QByteArray& text) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    if (!quarnel_test::WriteFile(path, text)) return QString();
    return path;
  }

  QTemporaryDir dir_;
  TFormMain* form_ = nullptr;
};

QUARNEL_WINDOW_TEST(WindowInspectTest)
#include "WindowInspectTest.moc"
