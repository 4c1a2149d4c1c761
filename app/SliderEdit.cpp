/*
 * Lets a slider's value be typed into a spin box laid over it, or reset to a default given by a
 * callback, from double-clicks and context menus. Attach makes this object the event filter of the
 * slider and of its optional label, and records which slider each label belongs to. eventFilter
 * sends a slider's double-click to BeginTyping, a label's double-click to Reset, and Escape in the
 * spin box to closing it unsaved. One spin box is tracked at a time through guarded pointers, and
 * Commit clears editor_ before the box goes so that a repeated editingFinished does nothing.
 */
#include "app/SliderEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>

namespace quarnel {

CSliderEdit::CSliderEdit(QObject* parent, std::function<int(const QSlider*)> defaultOf)
    : QObject(parent), defaultOf_(std::move(defaultOf)) {}

void CSliderEdit::Attach(QSlider* slider, QLabel* label) {
  slider->installEventFilter(this);
  slider->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(slider, &QSlider::customContextMenuRequested, this,
          [this, slider](const QPoint& at) { ShowMenu(slider, slider, at); });
  // A drag's value popup goes when the handle is let go.
  connect(slider, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
  if (label == nullptr) return;
  // labels_ is how eventFilter finds the slider of a double-clicked label.
  labels_[label] = slider;
  label->installEventFilter(this);
  label->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(label, &QLabel::customContextMenuRequested, this,
          [this, slider, label](const QPoint& at) {
            // A label's menu opens only while its slider is enabled; the slider's own menu always
            // opens, and its actions check enablement themselves.
            if (slider->isEnabled()) ShowMenu(slider, label, at);
          });
}

void CSliderEdit::ShowMenu(QSlider* slider, QWidget* at, QPoint point) {
  QMenu menu;
  QAction* type = menu.addAction(QStringLiteral("Type a Value... (double-click the slider)"));
  connect(type, &QAction::triggered, this, [this, slider] { BeginTyping(slider); });
  QAction* reset =
      menu.addAction(QStringLiteral("Reset to the Default (%1)").arg(defaultOf_(slider)));
  connect(reset, &QAction::triggered, this, [this, slider] { Reset(slider); });
  menu.exec(at->mapToGlobal(point));
}

void CSliderEdit::BeginTyping(QSlider* slider) {
  if (!slider->isEnabled()) return;
  // A spin box already open is scheduled for deletion before editor_ moves to the new one.
  if (editor_ != nullptr) editor_->deleteLater();
  auto* box = new QSpinBox(slider->parentWidget());
  box->setObjectName(QStringLiteral("SpinValue"));
  box->setRange(slider->minimum(), slider->maximum());
  box->setValue(slider->value());
  // Same parent and geometry, so the box covers the slider exactly.
  box->setGeometry(slider->geometry());
  box->setToolTip(QStringLiteral("Enter sets the value, Escape keeps the slider as it was"));
  box->installEventFilter(this);
  editor_ = box;
  editing_ = slider;
  // editingFinished comes on Enter and when the box loses the focus.
  connect(box, &QSpinBox::editingFinished, this, &CSliderEdit::Commit);
  box->show();
  box->setFocus();
  box->selectAll();
}

void CSliderEdit::Commit() {
  QSpinBox* box = editor_;
  if (box == nullptr) return;
  // Cleared first: hiding the box can move the focus and fire editingFinished again, which then
  // returns at once.
  editor_ = nullptr;
  // editing_ is a guarded pointer, so a slider deleted meanwhile is skipped; the box's range
  // already matches the slider's.
  if (editing_ != nullptr) editing_->setValue(box->value());
  box->hide();
  box->deleteLater();
}

void CSliderEdit::Reset(QSlider* slider) {
  if (slider->isEnabled()) slider->setValue(defaultOf_(slider));
}

bool CSliderEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    // Only sliders start typing; a label is found through labels_ instead.
    if (auto* slider = qobject_cast<QSlider*>(watched)) {
      BeginTyping(slider);
      return true;
    }
    if (const auto it = labels_.find(watched); it != labels_.end()) {
      Reset(it->second);
      return true;
    }
  }
  if (watched == editor_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    QSpinBox* box = editor_;
    editor_ = nullptr;  // nothing is committed when it loses the focus now
    box->hide();
    box->deleteLater();
    // Consumed, so the Escape goes no further.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quarnel
