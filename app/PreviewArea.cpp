/*
 * Shows a 32-bit image at an integer zoom with a pan offset, and turns wheel, mouse and tablet
 * input into panning, zooming, pen strokes and hover reports. The pan is kept in image pixels,
 * ImagePosition maps widget points through the pan and the zoom, and each change of pan, zoom,
 * size or image goes through ClampPan. What is drawn, copied and saved is ShownImage: either the
 * image itself, or the canvas from canvasSource laid over a solid background colour. The zoom,
 * copy, save, inspector and background commands are actions on the widget, which serve both as its
 * context menu and as window shortcuts.
 */
#include "app/PreviewArea.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QTabletEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "imaging/Blend.h"

namespace quarnel {

namespace {

// A wheel notch pans by this many screen pixels.
constexpr int kPanPerNotch = 48;

// A zoom not in kZooms leaves the index one past the end, so a step either way gives the largest
// factor; steps past either end stop at the first or last entry.
int NextZoom(int zoom, int steps) {
  const int count = static_cast<int>(std::size(TPreviewArea::kZooms));
  int at = 0;
  while (at < count && TPreviewArea::kZooms[at] != zoom) ++at;
  at = std::clamp(at + steps, 0, count - 1);
  return TPreviewArea::kZooms[at];
}

}  // namespace

// The checkerboard has no solid colour; it returns 0, and ShownImage never composes for it.
uint32_t BackgroundColour(EViewBackground background) {
  switch (background) {
    case EViewBackground::kWhite:
      return 0xffffffffu;
    case EViewBackground::kGrey:
      return 0xff808080u;
    case EViewBackground::kBlack:
      return 0xff000000u;
    case EViewBackground::kChecker:
      break;
  }
  return 0;
}

// out is resized only when it has no pixels or its size differs, so repeated calls reuse its
// buffer; if the resize fails, out is left as it was. Each output pixel starts as the background
// colour and has the canvas pixel painted over it by PaintOver at strength 255.
void ComposeOver(const pavo::CImage32& canvas, uint32_t colour, pavo::CImage32& out) {
  if (canvas.pixels == nullptr) return;
  if ((out.pixels == nullptr || out.width != canvas.width || out.height != canvas.height) &&
      (!out.Resize(canvas.width, canvas.height) || out.pixels == nullptr)) {
    return;
  }
  for (int32_t y = 0; y < canvas.height; ++y) {
    const uint32_t* from = canvas.RowAddress(y);
    uint32_t* to = out.RowAddress(y);
    for (int32_t x = 0; x < canvas.width; ++x) {
      uint32_t d = colour;
      pavo::PaintOver(d, from[x], 255);
      to[x] = d;
    }
  }
}

// The QImage shares the pixels instead of copying them, so it is valid only while the CImage32
// lives unchanged; CopyImage calls copy() before handing it to the clipboard.
QImage WrapImage(const pavo::CImage32& image) {
  if (image.pixels == nullptr) return QImage();
  return QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                image.stride, QImage::Format_ARGB32);
}

TPreviewArea::TPreviewArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PreviewArea"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  for (int factor : kZooms) {
    auto* action = new QAction(QStringLiteral("Zoom %1x").arg(factor), this);
    // Ctrl with the digit key of the factor, e.g. Ctrl+4 for 4x; this only gives a digit key for
    // factors 0 to 9.
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + factor)));
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut zoom keeps the area's centre fixed, whereas the wheel keeps the point under the
    // cursor fixed.
    connect(action, &QAction::triggered, this,
            [this, factor] { SetZoom(factor, QPointF(width() / 2.0, height() / 2.0)); });
    addAction(action);
  }
  auto* copy = new QAction(QStringLiteral("Copy Image"), this);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WindowShortcut);
  connect(copy, &QAction::triggered, this, &TPreviewArea::CopyImage);
  addAction(copy);
  auto* save = new QAction(QStringLiteral("Save Image as PNG..."), this);
  save->setShortcut(QKeySequence::Save);
  save->setShortcutContext(Qt::WindowShortcut);
  connect(save, &QAction::triggered, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Image"),
                                                      QStringLiteral("preview.png"),
                                                      QStringLiteral("PNG images (*.png)"));
    QString error;
    // An empty path means the dialog was cancelled, so nothing is written or reported.
    if (!path.isEmpty() && !SaveImage(path, &error)) {
      QMessageBox::warning(this, QStringLiteral("Save Image"), error);
    }
  });
  addAction(save);

  auto* separator = new QAction(this);
  separator->setSeparator(true);
  addAction(separator);
  InspectorAction = new QAction(QStringLiteral("Dab Inspector"), this);
  InspectorAction->setObjectName(QStringLiteral("ActionInspector"));
  InspectorAction->setCheckable(true);
  InspectorAction->setShortcut(QKeySequence(Qt::Key_F3));
  InspectorAction->setShortcutContext(Qt::WindowShortcut);
  connect(InspectorAction, &QAction::toggled, this, [this](bool on) {
    inspector_.on = on;
    inspector_.hovered = -1;
    update();
  });
  addAction(InspectorAction);
  auto* backgrounds = new QActionGroup(this);
  auto* menu = new QMenu(QStringLiteral("Background"), this);
  const char* const names[] = {"Checkerboard", "White", "Grey", "Black"};
  // Entry i sets EViewBackground value i, so the names must follow the enum's order, with the
  // checkerboard (value 0) checked at start.
  for (int i = 0; i < 4; ++i) {
    QAction* a = new QAction(QString::fromLatin1(names[i]), backgrounds);
    a->setCheckable(true);
    a->setChecked(i == 0);
    const auto background = static_cast<EViewBackground>(i);
    connect(a, &QAction::triggered, this, [this, background] { SetBackground(background); });
    BackgroundAction[i] = a;
    menu->addAction(a);
  }
  addAction(menu->menuAction());
}

void TPreviewArea::SetBackground(EViewBackground background) {
  background_ = background;
  const int i = static_cast<int>(background);
  // Checking only an unchecked action avoids toggling it again when the call came from the action
  // itself; the exclusive group unchecks the others.
  if (BackgroundAction[i] != nullptr && !BackgroundAction[i]->isChecked()) {
    BackgroundAction[i]->setChecked(true);
  }
  update();
}

const pavo::CImage32* TPreviewArea::ShownImage() const {
  // The canvas is composed anew on each call, into composed_, and only when its size matches the
  // image's; otherwise the image is shown as it is.
  if (image_ == nullptr || background_ == EViewBackground::kChecker || !canvasSource) return image_;
  const pavo::CImage32* canvas = canvasSource();
  if (canvas == nullptr || canvas->pixels == nullptr || canvas->width != image_->width ||
      canvas->height != image_->height) {
    return image_;
  }
  ComposeOver(*canvas, BackgroundColour(background_), composed_);
  return composed_.pixels != nullptr ? &composed_ : image_;
}

void TPreviewArea::SetImage(const pavo::CImage32* image) {
  image_ = image;
  ClampPan();
  update();
}

QPointF TPreviewArea::ImagePosition(QPointF p) const {
  return QPointF(p.x() / zoom_ + pan_.x(), p.y() / zoom_ + pan_.y());
}

// The image point under anchor stays put. Example: at 2x with pan (10,10), anchor (100,100) shows
// image point (60,60); at 4x the pan becomes floor(60 - 25) = 35, and 35 + 100/4 = 60 again.
void TPreviewArea::SetZoom(int factor, QPointF anchor) {
  const QPointF fixed = ImagePosition(anchor);
  zoom_ = factor;
  pan_ = QPoint(static_cast<int>(std::floor(fixed.x() - anchor.x() / zoom_)),
                static_cast<int>(std::floor(fixed.y() - anchor.y() / zoom_)));
  ClampPan();
  update();
  emit zoomed(zoom_);
}

// At 1x an image that fits shows from its top left, exactly as it is painted.
void TPreviewArea::ClampPan() {
  const int w = image_ != nullptr ? image_->width : 0;
  const int h = image_ != nullptr ? image_->height : 0;
  // The largest pan puts the image's last pixels at the area's edge, and an image smaller than the
  // area gets 0. Example: a 700-wide image at 2x in a 400-wide area allows pan x up to 700 - 200 =
  // 500.
  pan_.setX(std::clamp(pan_.x(), 0, std::max(0, w - width() / zoom_)));
  pan_.setY(std::clamp(pan_.y(), 0, std::max(0, h - height() / zoom_)));
}

void TPreviewArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const pavo::CImage32* shown = ShownImage();
  const QImage image = shown != nullptr ? WrapImage(*shown) : QImage();
  if (image.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  // Source mode copies the ARGB pixels as they are, alpha included, instead of blending them over
  // what the widget held.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // The size rounds up so that a partly visible last pixel is still drawn. At 3x a 400-wide area
  // takes (400 + 2) / 3 = 134 columns, cut to what the image has.
  const QRect source =
      QRect(pan_, QSize((width() + zoom_ - 1) / zoom_, (height() + zoom_ - 1) / zoom_))
          .intersected(image.rect());
  const QRect target(0, 0, source.width() * zoom_, source.height() * zoom_);
  // At 1x the pixels are copied unscaled; otherwise smoothing is off, so each pixel shows as a
  // sharp square of zoom × zoom.
  if (zoom_ == 1) {
    painter.drawImage(QPoint(0, 0), image, source);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image, source);
  }
  // Beyond an image smaller than the area: the window's own background.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (target.right() + 1 < width()) {
    painter.fillRect(QRect(target.right() + 1, 0, width() - target.right() - 1, height()),
                     palette().window());
  }
  if (target.bottom() + 1 < height()) {
    painter.fillRect(QRect(0, target.bottom() + 1, target.width(), height() - target.bottom() - 1),
                     palette().window());
  }
  inspector_.Paint(painter, zoom_, pan_, size());
  ++paintCount_;
}

void TPreviewArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ClampPan();
}

void TPreviewArea::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    if (delta.y() != 0) SetZoom(NextZoom(zoom_, delta.y() > 0 ? 1 : -1), event->position());
  } else {
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || delta.y() == 0;
    // One notch is 120 units of angleDelta, and smaller deltas round to zero and do not pan.
    // Shift, or a purely horizontal delta, pans sideways.
    const int notches = (sideways ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y()) / 120;
    // The +1 makes each notch move at least one image pixel. Example: 48 / 1 + 1 = 49 at 1x and 48
    // / 8 + 1 = 7 at 8x, about 48 screen pixels either way.
    const int step = kPanPerNotch / zoom_ + 1;
    if (sideways) {
      pan_.rx() -= notches * step;
    } else {
      pan_.ry() -= notches * step;
    }
    ClampPan();
    update();
  }
  Hover(event->position());
  event->accept();
}

void TPreviewArea::mousePressEvent(QMouseEvent* event) {
  // With pen input on, the left button draws; otherwise both the left and middle buttons pan.
  if (penInput_ && event->button() == Qt::LeftButton) {
    penDown_ = true;
    emit penPressed(ImagePosition(event->position()), mousePressure_);
    return;
  }
  if (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton) {
    panning_ = true;
    panFrom_ = event->position();
    panStart_ = pan_;
    return;
  }
  QWidget::mousePressEvent(event);
}

void TPreviewArea::mouseMoveEvent(QMouseEvent* event) {
  if (penDown_) {
    emit penMoved(ImagePosition(event->position()), mousePressure_);
  } else if (panning_) {
    const QPointF moved = (event->position() - panFrom_) / zoom_;
    // The pan is computed from where the drag began, not from the last move, so truncation errors
    // do not build up.
    pan_ = panStart_ - QPoint(static_cast<int>(moved.x()), static_cast<int>(moved.y()));
    ClampPan();
    update();
  }
  Hover(event->position());
}

void TPreviewArea::mouseReleaseEvent(QMouseEvent* event) {
  if (penDown_ && event->button() == Qt::LeftButton) {
    penDown_ = false;
    emit penReleased();
    return;
  }
  if (panning_) {
    panning_ = false;
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// A pen on a tablet: its pressure goes with its strokes. Accepted, so that Qt makes no mouse
// events of it.
void TPreviewArea::tabletEvent(QTabletEvent* event) {
  // An ignored tablet event lets Qt turn the pen into mouse events, which then pan.
  if (!penInput_) {
    event->ignore();
    return;
  }
  const QPointF at = ImagePosition(event->position());
  const double pressure = std::clamp(event->pressure(), 0.0, 1.0);
  switch (event->type()) {
    case QEvent::TabletPress:
      // tabletDown_ drops a second press, and any move or release without a press, so penPressed
      // and penReleased stay paired.
      if (!tabletDown_) {
        tabletDown_ = true;
        emit penPressed(at, pressure);
      }
      break;
    case QEvent::TabletMove:
      if (tabletDown_) emit penMoved(at, pressure);
      break;
    case QEvent::TabletRelease:
      if (tabletDown_) {
        tabletDown_ = false;
        emit penReleased();
      }
      break;
    default:
      break;
  }
  Hover(event->position());
  event->accept();
}

void TPreviewArea::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit hovered(QPoint(), false);
  if (inspector_.hovered >= 0) {
    inspector_.hovered = -1;
    update();
    emit dabHovered(-1);
  }
}

void TPreviewArea::Hover(QPointF widgetPoint) {
  const QPointF at = ImagePosition(widgetPoint);
  const QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  // inside is judged against image_, which has the same size as any composed image shown.
  const bool inside = image_ != nullptr && image_->pixels != nullptr && pixel.x() >= 0 &&
                      pixel.y() >= 0 && pixel.x() < image_->width && pixel.y() < image_->height;
  emit hovered(pixel, inside);
  if (!inspector_.on) return;
  // Outside the image no dab is hovered, and dabHovered is emitted only when the hovered dab
  // changes.
  const int dab = inside ? inspector_.DabAt(at, zoom_) : -1;
  if (dab != inspector_.hovered) {
    inspector_.hovered = dab;
    update();
    emit dabHovered(dab);
  }
}

void TPreviewArea::CopyImage() const {
  const pavo::CImage32* shown = ShownImage();
  if (shown == nullptr || shown->pixels == nullptr) return;
  QGuiApplication::clipboard()->setImage(WrapImage(*shown).copy());
}

bool TPreviewArea::SaveImage(const QString& path, QString* error) const {
  if (image_ == nullptr || image_->pixels == nullptr) {
    if (error != nullptr) *error = QStringLiteral("There is no image to save.");
    return false;
  }
  // Written beside the file and renamed over it: a failed save keeps the old file.
  QSaveFile file(path);
  // This check on image_ ensures that ShownImage, which returns image_ or the composed copy, is
  // non-null here.
  if (!file.open(QIODevice::WriteOnly) || !WrapImage(*ShownImage()).save(&file, "PNG") ||
      !file.commit()) {
    if (error != nullptr) {
      *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    }
    return false;
  }
  return true;
}

}  // namespace quarnel
