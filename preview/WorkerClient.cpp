/*
 * Runs script jobs one at a time, either in a worker process reached over a Unix socket pair or,
 * when isolation is off, the request is invalid or no worker can be had, directly in this process.
 * Submit queues requests and SendNext hands the front one to the worker as a kJob frame. Poll and
 * Wait drain the timerfd, the eventfd and the socket, turning kPrint, kDebug and kError frames
 * into the running job's output and a kResult frame into a finished result. A memory word mapped
 * in both processes carries wantFrom_, the lowest job id still wanted, and two deadlines (cancel
 * grace and kill) are enforced through the timerfd. Finish is where every result is queued on
 * ready_ and where the shared random state and stroke counter are written back.
 */
#include "preview/WorkerClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "brush/MangaBrush.h"
#include "geometry/Random.h"
#include "preview/WorkerProtocol.h"

extern char** environ;

namespace quarnel {

namespace {

// Descriptors of ours are moved at or above this number, so that placing them as the
// worker's 3 and 4 can never overwrite one with the other.
constexpr int kHighFd = 10;
// Each read grows received_ by this much, then trims it back to what actually arrived.
constexpr size_t kReadChunk = size_t{1} << 16;

// A negative or already high descriptor is returned as it is. Otherwise it is duplicated to the
// lowest free number at or above kHighFd with close-on-exec, and the original is closed. For
// example, socketpair ends 3 and 4 become 10 and 11. If fcntl fails, -1 is returned and the
// original is already closed.
int HighCloexec(int fd) {
  if (fd < 0 || fd >= kHighFd) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kHighFd);
  close(fd);
  return moved;
}

// Turns a waitpid status into text for the failure message: the signal number and its strsignal
// name, or the exit status, or the raw status otherwise.
std::string Describe(int status) {
  char text[160];
  if (WIFSIGNALED(status)) {
    const char* name = strsignal(WTERMSIG(status));
    std::snprintf(text, sizeof text, "signal %d, %s", WTERMSIG(status),
                  name != nullptr ? name : "unknown");
  } else if (WIFEXITED(status)) {
    std::snprintf(text, sizeof text, "exit status %d", WEXITSTATUS(status));
  } else {
    std::snprintf(text, sizeof text, "status %d", status);
  }
  return text;
}

// The empty string is what callers treat as "not found".
std::string Executable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Said once per process: every later job runs here too.
void WarnNoWorker(const std::string& program, const std::string& why) {
  // Function-static, so the warning is printed once for the whole process, across every
  // CWorkerClient.
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "quarnel: cannot use the worker program%s%s%s (%s): scripts run inside this "
               "program, where one stuck in a single library call cannot be stopped\n",
               program.empty() ? "" : " '", program.c_str(), program.empty() ? "" : "'",
               why.c_str());
}

}  // namespace

// Lookup order: a non-empty QUARNEL_WORKER, which is returned without checking that it can be
// executed; then a path relative to this executable's directory; then the build-tree path. An
// empty result means none was found.
std::string WorkerProgramPath() {
  if (const char* env = std::getenv("QUARNEL_WORKER"); env != nullptr && *env != '\0') return env;
  char self[PATH_MAX];
  // readlink does not terminate the text, so only the n bytes it reports are used.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<size_t>(n));
    // Keeps the directory with its trailing slash, e.g. "/opt/q/bin/quarnel" becomes
    // "/opt/q/bin/". Without a slash, npos + 1 is 0 and the whole text is erased.
    dir.erase(dir.find_last_of('/') + 1);
    const std::string installed = Executable(dir + QUARNEL_WORKER_FROM_BIN);
    if (!installed.empty()) return installed;
  }
  return Executable(QUARNEL_WORKER_BUILT);
}

// Any of these descriptors may fail and stay negative; every later use checks for that. The timer
// and the eventfd are watched by epoll so that Wait wakes on a deadline or a Signal. The socket is
// added later, by StartWorker.
CWorkerClient::CWorkerClient(const TJobLimits& limits) : limits_(limits) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  event_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  for (int fd : {timer_, event_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ >= 0 && fd >= 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  }
}

CWorkerClient::~CWorkerClient() {
  StopWorker();
  for (int fd : {epoll_, timer_, event_}) {
    if (fd >= 0) close(fd);
  }
}

// Ids rise from 1 and the client's limits replace whatever the request carried. Supersede runs
// before the push, so its clear cannot drop the new request. When nothing is running, SendNext may
// already have run the job here, and its result is then in ready_ on return.
uint32_t CWorkerClient::Submit(TJobRequest request, ESubmit how) {
  request.id = ++nextId_;
  request.seconds = limits_.seconds;
  request.memoryBytes = limits_.memoryBytes;
  if (how == ESubmit::kSupersede) Supersede(request.id);
  pending_.push_back(std::move(request));
  if (!running_) SendNext();
  return nextId_;
}

// Consuming a fresh id puts every existing job below wantFrom_; the next Submit gets the id after
// it.
void CWorkerClient::CancelAll() { Supersede(++nextId_); }  // an id no job has

// Every job below `from` is no longer wanted: the queued ones are dropped, results not yet
// handed out too, and the running one sees it and stops (or is killed after a grace).
void CWorkerClient::Supersede(uint32_t from) {
  wantFrom_ = from;
  pending_.clear();
  ready_.clear();
  // Only a running job older than `from` needs stopping.
  if (!running_ || running_->id >= wantFrom_) return;
  // Publishes the new lower bound to the worker through the shared word.
  shared_->store(wantFrom_, std::memory_order_relaxed);
  // The grace deadline is set once; a second supersede does not push it further out.
  if (!cancelAt_) {
    cancelAt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(kCancelGrace));
    ArmTimer();
  }
}

// Wait hands out the front of ready_, which is this job's result only if no earlier result is
// still waiting there.
bool CWorkerClient::Run(TJobRequest request, TJobResult& result) {
  Submit(std::move(request));
  return Wait(result);
}

// Reading the timerfd and eventfd clears their readiness so the next epoll_wait can block. A read
// that fails because nothing was pending is ignored.
bool CWorkerClient::Poll(TJobResult& result) {
  uint64_t count = 0;
  for (int fd : {timer_, event_}) {
    if (fd >= 0 && read(fd, &count, sizeof count) < 0) count = 0;
  }
  if (socket_ >= 0) ReadWorker();
  CheckDeadlines();
  ArmTimer();
  if (ready_.empty()) return false;
  result = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

// epoll_wait has no timeout, so any deadline relies on ArmTimer having set the timerfd. EINTR
// loops again; any other error returns false.
bool CWorkerClient::Wait(TJobResult& result) {
  for (;;) {
    if (Poll(result)) return true;
    if (!Busy()) return false;
    epoll_event ev[4];
    const int n = epoll_wait(epoll_, ev, 4, -1);
    if (n < 0 && errno != EINTR) return false;
  }
}

// --- the worker process ------------------------------------------------------------------

bool CWorkerClient::StartWorker() {
  // A program_ set on the client takes precedence over the lookup.
  const std::string program = program_.empty() ? WorkerProgramPath() : program_;
  if (program.empty()) {
    WarnNoWorker(program, "not found");
    return false;
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    WarnNoWorker(program, std::strerror(errno));
    return false;
  }
  const int mine = HighCloexec(ends[0]);
  const int theirs = HighCloexec(ends[1]);
  const int block = HighCloexec(memfd_create("quarnel-worker", MFD_CLOEXEC));
  void* mapped = MAP_FAILED;
  // The shared block is sized and mapped here. The worker receives the same memfd at
  // kWorkerSharedFd.
  if (block >= 0 && ftruncate(block, kWorkerSharedBytes) == 0) {
    mapped = mmap(nullptr, kWorkerSharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, block, 0);
  }
  std::string why;
  pid_t pid = -1;
  // The spawn is tried only when the socket ends and the mapping all exist; otherwise the reason
  // comes from errno.
  if (mine >= 0 && theirs >= 0 && mapped != MAP_FAILED) {
    const std::string parent = std::to_string(getpid());
    const std::string memory = std::to_string(limits_.memoryBytes);
    // The worker is told this process's pid and the memory limit, which is fixed for its lifetime.
    std::vector<char*> argv = {
        const_cast<char*>(program.c_str()), const_cast<char*>("--parent"),
        const_cast<char*>(parent.c_str()),  const_cast<char*>("--memory-limit"),
        const_cast<char*>(memory.c_str()),  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 in the child places the socket and the memfd at fixed numbers. Both sources are at or
    // above kHighFd, so neither target can clobber the other, and dup2 clears close-on-exec on the
    // copies.
    posix_spawn_file_actions_adddup2(&actions, theirs, kWorkerSocketFd);
    posix_spawn_file_actions_adddup2(&actions, block, kWorkerSharedFd);
    // stdin and stdout go to /dev/null; stderr is inherited.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Closes every other descriptor above kWorkerSharedFd in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerSharedFd + 1);
    // A program that blocks or ignores signals (a window's threads, a renderer that ignores
    // SIGPIPE) must not hand that on.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      why = std::strerror(error);
      pid = -1;
    }
  } else {
    why = std::strerror(errno);
  }
  // The parent drops its copies of the child's ends in every case. Without this, the socket would
  // not report end-of-file when the worker dies.
  if (theirs >= 0) close(theirs);
  if (block >= 0) close(block);
  if (pid < 0) {
    if (mine >= 0) close(mine);
    if (mapped != MAP_FAILED) munmap(mapped, kWorkerSharedBytes);
    WarnNoWorker(program, why);
    return false;
  }
  // Non-blocking, so ReadWorker stops at EAGAIN and SendRunning can wait with poll.
  fcntl(mine, F_SETFL, fcntl(mine, F_GETFL) | O_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = mine;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, mine, &ev);
  pid_ = pid;
  socket_ = mine;
  shared_ = static_cast<std::atomic<uint32_t>*>(mapped);
  // A new worker starts out knowing which job ids are still wanted.
  shared_->store(wantFrom_, std::memory_order_relaxed);
  // SendNext compares this with each request and restarts the worker when the limits differ,
  // because the limit is given only on the command line.
  workerMemory_ = limits_.memoryBytes;
  // Until a hello arrives, TakeFrames gives every other frame type a limit of 0.
  greeted_ = false;
  received_.clear();
  ++started_;
  return true;
}

// Killed before its socket closes: a worker that saw the socket close first would begin to
// exit on its own, and what a sanitizer's exit handler starts could outlive it.
void CWorkerClient::StopWorker() {
  // SIGKILL first, then waitpid retried on EINTR until the child is reaped. Each step is guarded,
  // so a second call does nothing.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (socket_ >= 0) {
    // Removed from epoll before it is closed.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, socket_, nullptr);
    close(socket_);
    socket_ = -1;
  }
  if (shared_ != nullptr) {
    munmap(shared_, kWorkerSharedBytes);
    shared_ = nullptr;
  }
}

// --- jobs ------------------------------------------------------------------------------------

void CWorkerClient::SendNext() {
  // Only one job is out at a time. A job run here lets the loop go on to the next one; a job sent
  // to the worker ends the loop.
  while (!running_ && !pending_.empty()) {
    TJobRequest request = std::move(pending_.front());
    pending_.pop_front();
    // In-process fallback for a client without a worker, for isolation turned off and for requests
    // ValidRequest refuses.
    if (noWorker_ || !limits_.isolate || !ValidRequest(request)) {
      RunHere(request);
      continue;
    }
    if (pid_ > 0 && workerMemory_ != request.memoryBytes) StopWorker();
    // A single failure to start sets noWorker_ for good: every later job of this client runs here.
    if (pid_ < 0 && !StartWorker()) {
      noWorker_ = true;
      RunHere(request);
      continue;
    }
    // The snapshot is taken at send time, so it includes what earlier finished jobs did to the
    // shared state.
    if (sharesState_) {
      request.randomState = pavo::RandomState();
      request.strokeCounter = pavo::strokeCounter;
    }
    running_ = std::move(request);
    // If sending fails, the worker is replaced once. If the second send fails too, EndRunning
    // turns the job into a failed result.
    if (SendRunning()) continue;
    // Gone since its last job (killed from outside): one new worker.
    StopWorker();
    if (!StartWorker()) {
      noWorker_ = true;
      request = std::move(*running_);
      running_.reset();
      RunHere(request);
      continue;
    }
    if (!SendRunning()) EndRunning("", false);
  }
  ArmTimer();
}

bool CWorkerClient::SendRunning() {
  // Refreshed before each job so the worker sees the current lower bound.
  shared_->store(wantFrom_, std::memory_order_relaxed);
  // current_ collects the running job's output frames until its result arrives.
  current_ = TJobResult{};
  current_.id = running_->id;
  current_.kind = running_->kind;
  // Painting jobs get an empty image for ReadRecord to fill.
  if (PaintsPixels(running_->kind)) {
    current_.image = std::make_unique<pavo::CImage32>(pavo::CImage32::TNoSize{});
  }
  std::string payload;
  WriteRecord(payload, *running_);
  std::string frame;
  AppendFrame(frame, EFrame::kJob, payload);
  sentAt_ = Clock::now();
  killAt_.reset();
  // A new job starts without any pending grace.
  cancelAt_.reset();
  // Zero or negative seconds means no kill deadline. With 2 s allowed, the worker is killed 2 s
  // plus kKillGrace after sending.
  if (running_->seconds > 0.0) {
    killAt_ = sentAt_ + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(running_->seconds + kKillGrace));
  }
  // The worker is idle and reading, so the frame goes out promptly; a peer that does not
  // read is given until the kill deadline (or a few seconds without one).
  const Clock::time_point giveUp = killAt_ ? *killAt_ : sentAt_ + std::chrono::seconds(5);
  const char* data = frame.data();
  size_t n = frame.size();
  while (n > 0) {
    const ssize_t done = send(socket_, data, n, MSG_NOSIGNAL);
    if (done > 0) {
      data += done;
      n -= static_cast<size_t>(done);
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    // Waits for room for at most the time left. The poll result is not checked, because the loop
    // simply tries the send again.
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{socket_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      continue;
    }
    // Any other error, such as a closed peer (which MSG_NOSIGNAL reports as EPIPE instead of
    // raising SIGPIPE), counts as a failed send.
    return false;
  }
  return true;
}

// The sinks collect only the kinds the request asks for, into the result's own output.
void CWorkerClient::RunHere(TJobRequest& request) {
  TJobResult result;
  CScriptOutput& output = result.output;
  const pavo::TScriptSinks sinks =
      output.Sinks(request.collectPrint, request.collectErrors, request.collectDebug);
  if (sharesState_) {
    request.randomState = pavo::RandomState();
    request.strokeCounter = pavo::strokeCounter;
  }
  const Clock::time_point start = Clock::now();
  RunJob(request, result, sinks);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Finish(std::move(result));
}

void CWorkerClient::Finish(TJobResult&& result) {
  // What the job did to the shared values happened, shown or not.
  if (sharesState_) {
    pavo::SetRandomState(result.randomState);
    pavo::strokeCounter = result.strokeCounter;
  }
  // Results of superseded jobs are dropped here.
  if (result.id >= wantFrom_) {
    ready_.push_back(std::move(result));
    // Wakes a Wait blocked in epoll_wait.
    Signal();
  }
}

void CWorkerClient::Signal() {
  const uint64_t one = 1;
  if (event_ >= 0 && write(event_, &one, sizeof one) < 0) {
    // The counter is full, which already makes it readable.
  }
}

// The running job ended without a result: the worker was killed at its deadline (stuck), or
// died, or sent what cannot be read (failure names that). The job's result is then that of a
// script that fails to load, made here without running the script.
void CWorkerClient::EndRunning(std::string failure, bool stuck) {
  int status = 0;
  // The kill and reap happen here so that `status` is kept for Describe. StopWorker then only
  // closes the socket and unmaps the block.
  if (pid_ > 0) {
    // Reaped as it died (or killed first when it is still there).
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  StopWorker();
  TJobRequest request = std::move(*running_);
  running_.reset();
  killAt_.reset();
  cancelAt_.reset();
  // A superseded job gets no result.
  if (request.id < wantFrom_) {
    SendNext();
    return;
  }
  const char* job = JobName(request.kind);
  char text[400];
  if (stuck) {
    std::snprintf(text, sizeof text,
                  "the script was stopped: it ran longer than the %g s allowed for %s, inside a "
                  "call that cannot be interrupted (a library function, a hook or a finalizer)",
                  request.seconds, job);
  } else if (!failure.empty()) {
    std::snprintf(text, sizeof text, "the script broke the interpreter during %s (%s)", job,
                  failure.c_str());
  } else {
    std::snprintf(text, sizeof text, "the script broke the interpreter during %s (%s)", job,
                  Describe(status).c_str());
  }
  // The stop message makes RunJob stop the job before the script does anything.
  request.stopMessage = text;
  // Collection is off, so the re-run adds nothing. The output already gathered from the worker's
  // frames is moved over and kept.
  request.collectPrint = false;
  request.collectErrors = false;
  request.collectDebug = false;
  TJobResult result;
  result.output = std::move(current_.output);
  RunJob(request, result, pavo::TScriptSinks{});
  result.stopped = true;
  result.message = text;
  result.workerLost = true;
  // Timed from sending, so the time spent in the worker counts.
  result.seconds = std::chrono::duration<double>(Clock::now() - sentAt_).count();
  Finish(std::move(result));
  SendNext();
}

void CWorkerClient::ReadWorker() {
  for (;;) {
    // Read straight into the buffer's new tail, which is then trimmed to the bytes received.
    const size_t at = received_.size();
    received_.resize(at + kReadChunk);
    const ssize_t got = read(socket_, received_.data() + at, kReadChunk);
    received_.resize(at + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got > 0) {
      // false means the worker was given up, and its socket may already be closed, so reading
      // stops.
      if (!TakeFrames()) return;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Anything else (end-of-file or another error) is handled as the worker closing its end.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The worker closed its end: it died (or ended, which it does only when told to).
    if (running_) {
      EndRunning("", false);
    } else {
      StopWorker();
    }
    return;
  }
}

// Takes the complete frames at the front of what was received. False when the worker was
// given up (it sent something it must not), which ends the running job.
bool CWorkerClient::TakeFrames() {
  // `at` is the start of the next unread frame; everything before it is erased at the end.
  size_t at = 0;
  bool broken = false;
  while (received_.size() - at >= kFrameHeader) {
    EFrame type;
    uint32_t length = 0;
    if (!ParseFrameHeader(received_.data() + at, type, length)) {
      broken = true;
      break;
    }
    uint64_t limit = 0;
    // Types not expected at this point keep a limit of 0. Hello is allowed only before the
    // greeting; text and result frames only after it, while a job runs.
    switch (type) {
      case EFrame::kHello:
        limit = greeted_ ? 0 : kMaxHelloFrame;
        break;
      case EFrame::kPrint:
      case EFrame::kDebug:
      case EFrame::kError:
        limit = greeted_ && running_ ? kMaxTextFrame : 0;
        break;
      case EFrame::kResult:
        if (greeted_ && running_) {
          // For example, a 100 x 50 preview may send up to kMaxResultOverhead plus 5000 times its
          // per-pixel byte count.
          limit = kMaxResultOverhead + ResultBytesPerPixel(running_->inspect) *
                                           static_cast<uint64_t>(running_->width) *
                                           static_cast<uint64_t>(running_->height);
        }
        break;
      case EFrame::kJob:
        break;
    }
    // Checked on the header alone, so an oversized length is refused before its payload is
    // buffered.
    if (length > limit) {
      broken = true;
      break;
    }
    // An incomplete frame waits for the next read.
    if (received_.size() - at - kFrameHeader < length) break;
    const std::string_view payload(received_.data() + at + kFrameHeader, length);
    at += kFrameHeader + length;
    if (type == EFrame::kHello) {
      uint32_t version = 0;
      CWireReader reader(payload);
      reader(version);
      // The hello payload must be exactly one uint32 equal to kWireVersion.
      if (!reader.Complete() || version != kWireVersion) {
        // Another build's worker: not used again, and the job runs here instead.
        WarnNoWorker(program_.empty() ? WorkerProgramPath() : program_,
                     "it speaks another version of the protocol");
        noWorker_ = true;
        StopWorker();
        received_.clear();
        if (running_) {
          TJobRequest request = std::move(*running_);
          running_.reset();
          killAt_.reset();
          cancelAt_.reset();
          // A superseded job is dropped rather than run here.
          if (request.id >= wantFrom_) RunHere(request);
          SendNext();
        }
        return false;
      }
      greeted_ = true;
    } else if (type == EFrame::kPrint || type == EFrame::kDebug || type == EFrame::kError) {
      current_.output.Add(type == EFrame::kPrint   ? CScriptOutput::EKind::kPrint
                          : type == EFrame::kDebug ? CScriptOutput::EKind::kDebug
                                                   : CScriptOutput::EKind::kError,
                          payload);
    } else {
      // A result is accepted only if it fills its payload exactly, matches the running job's id
      // and kind, and, for painting jobs, has the requested size.
      if (!ReadRecord(payload, current_) || current_.id != running_->id ||
          current_.kind != running_->kind ||
          (PaintsPixels(running_->kind) && (current_.image->width != running_->width ||
                                            current_.image->height != running_->height))) {
        broken = true;
        break;
      }
      current_.seconds = std::chrono::duration<double>(Clock::now() - sentAt_).count();
      running_.reset();
      killAt_.reset();
      cancelAt_.reset();
      Finish(std::move(current_));
      current_ = TJobResult{};
      // Erased and reset before SendNext, because StartWorker clears received_ and would leave
      // `at` pointing past the end.
      received_.erase(0, at);
      at = 0;
      SendNext();
      // SendNext may have run the job here and stopped the worker; with no socket, there is
      // nothing left to read.
      if (socket_ < 0) return false;
    }
  }
  received_.erase(0, at);
  if (!broken) return true;
  // After a broken frame, nothing more from this worker is trusted.
  received_.clear();
  if (running_) {
    EndRunning("a result that could not be read", false);
  } else {
    StopWorker();
  }
  return false;
}

void CWorkerClient::CheckDeadlines() {
  const Clock::time_point now = Clock::now();
  // The grace has passed and the running job is still superseded: its worker goes without giving a
  // result, and the next job gets a new worker.
  if (running_ && cancelAt_ && now >= *cancelAt_ && running_->id < wantFrom_) {
    // A superseded job that does not stop: its worker goes, the next job gets a new one.
    StopWorker();
    running_.reset();
    killAt_.reset();
    cancelAt_.reset();
    SendNext();
  }
  // Past the kill deadline, the job gets the "stuck" result.
  if (running_ && killAt_ && now >= *killAt_) EndRunning("", true);
}

void CWorkerClient::ArmTimer() {
  if (timer_ < 0) return;
  std::optional<Clock::time_point> due = killAt_;
  // The timer is set for the earlier of the two deadlines.
  if (cancelAt_ && (!due || *cancelAt_ < *due)) due = cancelAt_;
  itimerspec spec{};
  // With nothing running or no deadline, the spec stays zero and disarms the timer.
  if (running_ && due) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*due - Clock::now());
    // A deadline already passed arms 1 ns, because an all-zero value would disarm the timer
    // instead of firing it.
    const long long ns = left.count() > 0 ? left.count() : 1;
    // For example, 1.5 s left gives 1 s and 500000000 ns.
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  timerfd_settime(timer_, 0, &spec, nullptr);
}

}  // namespace quarnel
