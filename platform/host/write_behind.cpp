#include "platform/host/write_behind.h"

#include <pthread.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/host/host_thread.h"

namespace kavix {

namespace {

// Writes the bytes to the stream; 0 or the errno of the failure.
int writeToStream(std::FILE* stream, const char* data, std::size_t n) {
  errno = 0;
  if (std::fwrite(data, 1, n, stream) == n) return 0;
  return errno != 0 ? errno : EIO;
}

// The order of failures over all files (the first one met is raised first).
std::atomic<unsigned long> failuresMet{0};

}  // namespace

// The one writer thread and its queue.
struct WriteBehindWriter {
  struct Job {
    WriteBehind* file;
    char* data;
    std::size_t size;
  };

  std::mutex lock;
  std::condition_variable work;  // a job was queued
  std::condition_variable done;  // a job was written
  std::deque<Job> jobs;          // in the order they were handed over
  bool busy = false;             // the thread is writing a job it has taken off the queue
  // The thread is never joined: it waits for work for as long as the program runs. (Held by
  // pointer, so that the child of a fork, where the thread does not exist, can leave it be.)
  std::thread* thread = nullptr;

  // The writer, made with its thread on first use; null when no thread can be made (the caller
  // then writes itself).
  static WriteBehindWriter* get();
  // The writer when one has been made, else null.
  static WriteBehindWriter* existing();

  void run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      work.wait(hold, [this] { return !jobs.empty(); });
      const Job job = jobs.front();
      jobs.pop_front();
      busy = true;
      // After a failure nothing more goes to that stream: the program ends at it as it ended at
      // a failing write.
      const bool skip = job.file->error() != 0;
      hold.unlock();
      const int err = skip ? 0 : writeToStream(job.file->stream_, job.data, job.size);
      hold.lock();
      if (err != 0) job.file->fail(err);
      job.file->free_.push_back(job.data);
      --job.file->inFlight_;
      busy = false;
      done.notify_all();
    }
  }

  // Until every job handed over is written. Pre: `hold` holds `lock`.
  void waitUntilIdle(std::unique_lock<std::mutex>& hold) {
    done.wait(hold, [this] { return jobs.empty() && !busy; });
  }
};

namespace {

WriteBehindWriter* theWriter = nullptr;  // the program's writer, once made
bool forkHandlersInstalled = false;

// A fork copies the program, not its second thread: the parent waits until the writer has
// written what it was handed and keeps it from taking more until the fork is done; the child
// leaves the copy of the writer be (its thread does not exist there) and makes its own.
void beforeFork() {
  if (!theWriter) return;
  std::unique_lock<std::mutex> hold(theWriter->lock);
  theWriter->waitUntilIdle(hold);
  hold.release();  // held across the fork
}

void afterForkInParent() {
  if (theWriter) theWriter->lock.unlock();
}

void afterForkInChild() { theWriter = nullptr; }

// The writer takes no asynchronous signal (they go to the program's own thread); never joined, it
// waits for work for as long as the program runs.
std::thread* startWriterThread(WriteBehindWriter* writer) {
  std::thread thread = startSignalFreeThread([writer] { writer->run(); });
  return thread.joinable() ? new std::thread(std::move(thread)) : nullptr;
}

}  // namespace

WriteBehindWriter* WriteBehindWriter::existing() { return theWriter; }

WriteBehindWriter* WriteBehindWriter::get() {
  if (theWriter) return theWriter;
  if (!forkHandlersInstalled) {
    if (pthread_atfork(beforeFork, afterForkInParent, afterForkInChild) != 0) return nullptr;
    forkHandlersInstalled = true;
  }
  auto* writer = new WriteBehindWriter;
  writer->thread = startWriterThread(writer);
  if (!writer->thread) {
    delete writer;
    return nullptr;
  }
  theWriter = writer;
  return theWriter;
}

WriteBehind::WriteBehind(std::FILE* stream) : stream_(stream) { static_cast<void>(WriteBehindWriter::get()); }

WriteBehind::~WriteBehind() {
  if (WriteBehindWriter* writer = WriteBehindWriter::existing()) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->done.wait(hold, [this] { return inFlight_ == 0; });
  }
}

void WriteBehind::fail(int systemError) {
  if (error_.load(std::memory_order_relaxed) != 0) return;
  failureOrder_.store(++failuresMet, std::memory_order_release);
  error_.store(systemError, std::memory_order_release);
}

int WriteBehind::takeChunk() {
  if (chunks_.empty()) {
    // Every chunk the file may need, made at once: what a file holds does not grow with what is
    // written to it. (Not zeroed: a page that is never written is never resident.)
    for (int i = 0; i <= MostInFlight; ++i) chunks_.push_back(std::unique_ptr<char[]>(new char[ChunkSize]));
    current_ = chunks_[0].get();
    for (std::size_t i = 1; i < chunks_.size(); ++i) free_.push_back(chunks_[i].get());
  } else if (WriteBehindWriter* writer = WriteBehindWriter::existing()) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->done.wait(hold, [this] { return !free_.empty() || error() != 0; });
    if (const int err = error()) return err;
    current_ = free_.back();
    free_.pop_back();
  } else {
    current_ = free_.back();
    free_.pop_back();
  }
  used_ = 0;
  return 0;
}

void WriteBehind::handOff() {
  WriteBehindWriter* writer = WriteBehindWriter::get();
  if (!writer) {
    // No second thread to be had: the chunk is written here and now.
    if (const int err = writeToStream(stream_, current_, used_); err != 0) fail(err);
    used_ = 0;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(writer->lock);
    writer->jobs.push_back({this, current_, used_});
    ++inFlight_;
  }
  writer->work.notify_one();
  current_ = nullptr;
  used_ = 0;
}

int WriteBehind::write(const void* data, std::size_t n) {
  if (const int err = error()) return err;
  const char* bytes = static_cast<const char*>(data);
  while (n > 0) {
    if (!current_) {
      if (const int err = takeChunk()) return err;
    }
    const std::size_t take = n < ChunkSize - used_ ? n : ChunkSize - used_;
    std::memcpy(current_ + used_, bytes, take);
    used_ += take;
    bytes += take;
    n -= take;
    if (used_ == ChunkSize) {
      handOff();
      if (const int err = error()) return err;
    }
  }
  return 0;
}

int WriteBehind::settle() {
  if (WriteBehindWriter* writer = WriteBehindWriter::existing()) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->done.wait(hold, [this] { return inFlight_ == 0; });
  }
  if (const int err = error()) {
    used_ = 0;
    return err;
  }
  if (current_ && used_ > 0) {
    const int err = writeToStream(stream_, current_, used_);
    used_ = 0;
    if (err != 0) {
      fail(err);
      return err;
    }
  }
  return 0;
}

void waitForWritesBehind() {
  if (WriteBehindWriter* writer = WriteBehindWriter::existing()) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->waitUntilIdle(hold);
  }
}

}  // namespace kavix
