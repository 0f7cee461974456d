// FileIO: the writer thread, which writes output files' full blocks while the
// thread that fills them goes on (see fileio_internal.h).
//
// Its state is plain statics with static initialisers, never destroyed: the
// thread may still wait on them while the process exits. The thread is
// detached and is never joined; an exit waits for the blocks still with it
// (as a write made at once would have ended before), then ends it as it is.
#include <fcntl.h>
#include <pthread.h>

#include <cstdlib>

#include "fileio/fileio_internal.h"

namespace FileIO {

namespace {

// A record's block with the writer. Only the lock's holder reads or writes it.
struct Job {
  int fd;
  const char* p;
  std::size_t n;
  std::uint64_t at;  // the file offset of p
  bool writeback;
  bool busy;   // handed over and not yet written
  int error;   // the errno of the write, once it is not busy
};

// The thread's stack: it calls write(2) and little else.
constexpr std::size_t WriterStack = 64u << 10;

enum class State { NotTried, Running, Failed };

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t work = PTHREAD_COND_INITIALIZER;  // a job was handed over
pthread_cond_t done = PTHREAD_COND_INITIALIZER;  // a job was written
State state = State::NotTried;
Job jobs[MaxFiles];
// The slots whose jobs wait, oldest first: a ring of MaxFiles entries, which
// never overflows since a slot has at most one job.
std::uint32_t queue[MaxFiles];
std::uint32_t head = 0, count = 0;
std::uint32_t pending = 0;  // jobs handed over and not yet written

void* Run(void*) {
  pthread_mutex_lock(&lock);
  for (;;) {
    while (count == 0) pthread_cond_wait(&work, &lock);
    std::uint32_t slot = queue[head];
    head = (head + 1) % MaxFiles;
    --count;
    Job j = jobs[slot];
    pthread_mutex_unlock(&lock);
    int e = detail::WriteAll(j.fd, j.p, j.n);
    // The kernel places the blocks now, not in the rename at Close.
    if (e == 0 && j.writeback)
      (void)sync_file_range(j.fd, static_cast<off_t>(j.at), static_cast<off_t>(j.n), SYNC_FILE_RANGE_WRITE);
    pthread_mutex_lock(&lock);
    jobs[slot].busy = false;
    jobs[slot].error = e;
    --pending;
    pthread_cond_broadcast(&done);
  }
  return nullptr;
}

// At exit: the blocks handed over reach their files before the process ends.
void WaitAll() {
  pthread_mutex_lock(&lock);
  while (pending > 0) pthread_cond_wait(&done, &lock);
  pthread_mutex_unlock(&lock);
}

// A fork holds the lock, so that the child gets the state whole; the child
// has no writer thread: it starts its own when it needs one, and the blocks
// that were with the parent's are the parent's to write.
void BeforeFork() { pthread_mutex_lock(&lock); }
void AfterForkInParent() { pthread_mutex_unlock(&lock); }
void AfterForkInChild() {
  pthread_cond_init(&work, nullptr);
  pthread_cond_init(&done, nullptr);
  for (Job& j : jobs) j = Job{};
  head = count = pending = 0;
  state = State::NotTried;
  pthread_mutex_unlock(&lock);
}

bool StartLocked() {
  static bool forkHandled = false;
  if (!forkHandled && pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) != 0) return false;
  forkHandled = true;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attr, WriterStack) == 0 &&
                 pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                 pthread_create(&thread, &attr, Run, nullptr) == 0;
  pthread_attr_destroy(&attr);
  // Without the wait at exit a block could be cut short: no thread then (it
  // stays idle and ends with the process).
  static bool exitHandled = false;
  if (started && !exitHandled) started = exitHandled = std::atexit(WaitAll) == 0;
  return started;
}

}  // namespace

bool detail::WriterStart() {
  pthread_mutex_lock(&lock);
  if (state == State::NotTried) state = StartLocked() ? State::Running : State::Failed;
  bool running = state == State::Running;
  pthread_mutex_unlock(&lock);
  return running;
}

void detail::WriterSubmit(std::uint32_t slot, int fd, const char* p, std::size_t n, bool writeback,
                          std::uint64_t at) {
  pthread_mutex_lock(&lock);
  jobs[slot] = Job{fd, p, n, at, writeback, true, 0};
  queue[(head + count) % MaxFiles] = slot;
  ++count;
  ++pending;
  pthread_cond_signal(&work);
  pthread_mutex_unlock(&lock);
}

int detail::WriterWait(std::uint32_t slot) {
  pthread_mutex_lock(&lock);
  while (jobs[slot].busy) pthread_cond_wait(&done, &lock);
  int e = jobs[slot].error;
  pthread_mutex_unlock(&lock);
  return e;
}

}  // namespace FileIO
