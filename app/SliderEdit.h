// Typing a slider's value and putting a slider back to its default. A double-click on a slider
// opens a small spin box over it: Enter (or leaving it) sets the typed value, Escape leaves
// the slider as it was. The context menu of a slider, and of a parameter's label, offers both;
// a double-click on a parameter's label resets its slider to the script's default. A value set
// either way moves the slider as a drag would, so the preview is repainted with it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

class QLabel;
#include <QSlider>
#include <QSpinBox>

namespace quarnel {

class CSliderEdit : public QObject {
  Q_OBJECT

 public:
  // `defaultOf` gives the default of a slider: the script's default of its parameter, the
  // script's size for the size slider.
  CSliderEdit(QObject* parent, std::function<int(const QSlider*)> defaultOf);

  // `label` (may be null) is the slider's caption, whose double-click resets it.
  void Attach(QSlider* slider, QLabel* label);
  // The spin box over the slider, focused, holding its value.
  void BeginTyping(QSlider* slider);
  // The slider at its default.
  void Reset(QSlider* slider);
  // The spin box while one is open.
  QSpinBox* Editor() const { return editor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowMenu(QSlider* slider, QWidget* at, QPoint point);
  void Commit();

  std::function<int(const QSlider*)> defaultOf_;
  std::map<const QObject*, QSlider*> labels_;
  QPointer<QSpinBox> editor_;
  QPointer<QSlider> editing_;
};

}  // namespace quarnel
