/*
 * Runs the scratchpad's jobs on a worker of its own and folds their results into the front end's
 * image. Pen events pass through the stroke model, and each point it accepts is queued at once as
 * a piece. Replay supersedes earlier replays with every kept stroke, painted from a clear pad.
 * Submit stamps every request with the brush, the pad size and the current generation.
 * HandleEvents or WaitIdle pull the results, and Apply takes them in arrival order: it copies
 * pixels, gathers dabs and output, tracks whether the worker still holds the pad, and calls
 * onChanged.
 */
#include "preview/PadSession.h"

#include <cstring>
#include <utility>

#include "geometry/Clock.h"
#include "geometry/Random.h"

namespace quarnel {

namespace {

// The preview's seed for a repaint: the generator seeded with the clock, one draw modulo 100;
// taken without disturbing the generator the preview runs on.
uint32_t ClockSeed() {
  // The modulo keeps every seed in 0 .. 99, as the preview's seeds are.
  const uint32_t saved = pavo::RandomState();
  pavo::SeedRandom(pavo::MilliClock());
  const uint32_t seed = pavo::DrawRandom() % 100;
  pavo::SetRandomState(saved);
  return seed;
}

// Only these four fields of the model's point are kept.
TPadPoint Kept(const pavo::TStrokePoint& p) { return TPadPoint{p.x, p.y, p.pressure, p.time}; }

}  // namespace

CPadSession::CPadSession(const TJobLimits& limits) : worker_(limits) {
  worker_.SetSharesProcessState(false);
}

void CPadSession::SetViewSize(int32_t w, int32_t h) {
  // Asking for the size the pad already has returns here too, so it triggers no replay.
  if (!strokes_.empty() || penDown_ || (w == width_ && h == height_)) return;
  width_ = w;
  height_ = h;
  // Before the first SetBrush there is nothing to paint with, so only the size is stored.
  if (haveBrush_) Replay();
}

void CPadSession::SetBrush(const pavo::CBrushInfo& info) {
  info_ = info;
  haveBrush_ = true;
  Replay();
}

void CPadSession::Submit(TJobRequest request, CWorkerClient::ESubmit how) {
  // Brush, size and generation always come from the session, whatever the caller put in the
  // request.
  request.info = info_;
  request.width = width_;
  request.height = height_;
  request.padGeneration = generation_;
  // The three output kinds are collected together or not at all.
  request.collectPrint = request.collectErrors = request.collectDebug = collectOutput;
  request.inspect = inspect;
  worker_.Submit(std::move(request), how);
}

void CPadSession::Replay() {
  // A pad without a size has nothing to paint; padValid_ keeps its value.
  if (width_ < 1 || height_ < 1) return;
  if (penDown_) {
    // Deferred to PenUp, so the stroke being painted is not cut short by a fresh pad.
    replayWanted_ = true;
    return;
  }
  // Pieces sent after this replay carry its new generation.
  ++generation_;
  TJobRequest request;
  request.kind = EJob::kPadReplay;
  request.seed = static_cast<int32_t>(fixedSeed ? *fixedSeed : ClockSeed());
  request.strokes = strokes_;
  Submit(std::move(request), CWorkerClient::ESubmit::kSupersede);
  // Assumed held from here on; Apply clears it when a result reports the pad or the worker lost.
  padValid_ = true;
}

void CPadSession::SendPiece(int32_t flags, TPadStroke points) {
  TJobRequest request;
  request.kind = EJob::kPadPiece;
  request.piece = flags;
  request.strokes.push_back(std::move(points));
  Submit(std::move(request), CWorkerClient::ESubmit::kQueue);
}

void CPadSession::PenDown(double x, double y, double pressure, uint32_t time) {
  // A second PenDown while the pen is already down is ignored.
  if (width_ < 1 || height_ < 1 || penDown_) return;
  // A pad the worker lost (it was stopped, or died) is painted again before the new stroke.
  if (!padValid_) Replay();
  // Set only after the Replay above, which would otherwise be deferred until the pen lifts.
  penDown_ = true;
  status_.clear();
  // Each stroke starts with a fresh stroke model, so nothing of the previous stroke affects its
  // filtering.
  filter_ = pavo::CStroke();
  current_.clear();
  pavo::TStrokePoint point;
  point.x = x;
  point.y = y;
  point.pressure = pressure;
  point.time = time;
  filter_.AddPoint(point, 1.0, false, true);
  // AddPoint with first set can leave more than one point in the model, so every point it holds is
  // kept and sent with the Begins piece.
  for (const pavo::TStrokePoint& p : filter_.points) current_.push_back(Kept(p));
  SendPiece(kPieceBegins, current_);
}

void CPadSession::PenMove(double x, double y, double pressure, uint32_t time) {
  if (!penDown_) return;
  pavo::TStrokePoint point;
  point.x = x;
  point.y = y;
  point.pressure = pressure;
  point.time = time;
  // A point the model rejects is neither kept nor sent.
  if (!filter_.AddPoint(point, 1.0, false, false)) return;
  current_.push_back(Kept(filter_.points.back()));
  // Each later piece carries just the newly accepted point; the earlier ones went out with earlier
  // pieces.
  SendPiece(0, {current_.back()});
}

void CPadSession::PenUp() {
  if (!penDown_) return;
  // The ending piece carries no points; it only finishes the stroke.
  SendPiece(kPieceEnds, {});
  strokes_.push_back(std::move(current_));
  // Clearing leaves current_ empty rather than in a moved-from state.
  current_.clear();
  penDown_ = false;
  if (replayWanted_) {
    replayWanted_ = false;
    // The replay put off while the pen was down now includes the stroke just finished.
    Replay();
  }
}

void CPadSession::Clear() {
  // A stroke in progress is dropped without an ending piece; the superseding replay of the
  // remaining list, empty here, then paints a clear pad.
  penDown_ = false;
  replayWanted_ = false;
  strokes_.clear();
  current_.clear();
  Replay();
}

void CPadSession::Undo() {
  if (penDown_ || strokes_.empty()) return;
  strokes_.pop_back();
  Replay();
}

void CPadSession::Load(const TStrokeFile& file) {
  penDown_ = false;
  replayWanted_ = false;
  current_.clear();
  // The file's size replaces the pad's, even though SetViewSize would refuse a change.
  width_ = file.width;
  height_ = file.height;
  strokes_ = file.strokes;
  Replay();
}

TStrokeFile CPadSession::File() const {
  TStrokeFile file;
  file.width = width_;
  file.height = height_;
  file.strokes = strokes_;
  return file;
}

void CPadSession::HandleEvents() {
  TJobResult result;
  while (worker_.Poll(result)) Apply(result);
}

void CPadSession::WaitIdle() {
  TJobResult result;
  while (Busy() && worker_.Wait(result)) Apply(result);
}

bool CPadSession::ResizeImage() {
  if (image_ == nullptr) return false;
  // An image already at the pad's size is reused as it is.
  if (image_->pixels != nullptr && image_->width == width_ && image_->height == height_) {
    return true;
  }
  // A resize that leaves no pixels counts as a failure.
  return image_->Resize(width_, height_) && image_->pixels != nullptr;
}

void CPadSession::Apply(TJobResult& result) {
  // A stop's message stays until a replay that is not stopped; pieces that are not stopped leave
  // the status as it was.
  if (result.stopped) {
    status_ = result.message;
  } else if (result.kind == EJob::kPadReplay) {
    status_.clear();
  }
  // Each result replaces the output, so LastOutput holds only the last job's.
  output_ = std::move(result.output);
  if (result.kind == EJob::kPadReplay) {
    ++replays_;
    replaySeconds_ = result.seconds;
  }
  // A piece for a pad the worker no longer holds painted nothing: the pad is shown as it was
  // and painted again at the next stroke.
  if (result.workerLost) padValid_ = false;
  // With a lost pad no pixels are copied, and the image keeps what it showed.
  if (result.padLost) {
    padValid_ = false;
  } else if (const pavo::CImage32* painted = result.image.get();
             painted != nullptr && painted->pixels != nullptr && painted->width == width_ &&
             painted->height == height_ && ResizeImage()) {
    for (int32_t y = 0; y < height_; ++y) {
      std::memcpy(image_->RowAddress(y), painted->RowAddress(y), static_cast<size_t>(width_) * 4);
    }
    // A replay paints the pad anew; a piece adds its dabs to those shown.
    TRepaintInspection& got = result.inspection;
    if (result.kind == EJob::kPadReplay) inspection_.dabs.clear();
    inspection_.dabs.insert(inspection_.dabs.end(), got.dabs.begin(), got.dabs.end());
    // The result's layers are swapped in rather than copied.
    std::swap(inspection_.canvas, got.canvas);
    std::swap(inspection_.coverage, got.coverage);
  }
  // Called after every result, including one whose pixels were dropped.
  if (onChanged) onChanged();
}

}  // namespace quarnel
