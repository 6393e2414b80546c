#include "platform/host/write_behind.h"

#include <fcntl.h>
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

// Has the system start writing the file's written bytes to the disk, without waiting for them
// (where it can; elsewhere the sync at the end does it all).
void startWriteBack(std::FILE* stream) {
#if defined(__linux__)
  static_cast<void>(sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE));
#else
  static_cast<void>(stream);
#endif
}

// The order of failures over all files (the first one met is raised first).
std::atomic<unsigned long> failuresMet{0};

}  // namespace

// The one writer thread and its queue.
struct WriteBehindWriter {
  // After `written` more bytes of the file are written: the start of their write to the disk
  // when the file asks for it and WriteBackEvery bytes have gathered. (Called by the writer
  // without its lock, while the file has a chunk with it and so lives.)
  static void startWriteBackEvery(WriteBehind& file, std::size_t written) {
    if (!file.writeBackEarly_.load(std::memory_order_relaxed)) return;
    file.sinceWriteBack_ += written;
    if (file.sinceWriteBack_ < WriteBehind::WriteBackEvery) return;
    file.sinceWriteBack_ = 0;
    startWriteBack(file.stream_);
  }

  struct Job {
    WriteBehind* file;
    std::string data;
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
      Job job = std::move(jobs.front());
      jobs.pop_front();
      busy = true;
      // After a failure nothing more goes to that stream: the program ends at it as it ended at
      // a failing write.
      const bool skip = job.file->error() != 0;
      hold.unlock();
      const int err = skip ? 0 : writeToStream(job.file->stream_, job.data.data(), job.data.size());
      if (err == 0 && !skip) startWriteBackEvery(*job.file, job.data.size());
      hold.lock();
      if (err != 0) job.file->fail(err);
      job.data.clear();
      job.file->free_.push_back(std::move(job.data));
      --job.file->inFlight_;
      busy = false;
      // Woken without the lock, so that a waiter does not wake only to wait for it. (The file
      // may be gone once the lock is let go: only the writer's own members are used.)
      hold.unlock();
      done.notify_all();
      hold.lock();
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

WriteBehind::~WriteBehind() { wait(); }

void WriteBehind::fail(int systemError) {
  if (error_.load(std::memory_order_relaxed) != 0) return;
  failureOrder_.store(++failuresMet, std::memory_order_release);
  error_.store(systemError, std::memory_order_release);
}

void WriteBehind::wait() {
  if (WriteBehindWriter* writer = WriteBehindWriter::existing()) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->done.wait(hold, [this] { return inFlight_ == 0; });
  }
}

int WriteBehind::waitForRoom() {
  if (WriteBehindWriter* writer = WriteBehindWriter::existing()) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->done.wait(hold, [this] { return inFlight_ < MostInFlight || error() != 0; });
  }
  return error();
}

std::string WriteBehind::freeChunk() {
  std::string chunk;
  {
    WriteBehindWriter* writer = WriteBehindWriter::existing();
    std::unique_lock<std::mutex> hold;
    if (writer) hold = std::unique_lock<std::mutex>(writer->lock);
    if (free_.empty() && !chunksMade_) {
      // Every chunk the file may need, made at once: what a file holds does not grow with what is
      // written to it. (Not zeroed: a page that is never written is never resident.)
      for (int i = 0; i < MostInFlight + 2; ++i) {
        free_.emplace_back();
        free_.back().reserve(ChunkSize);
      }
      chunksMade_ = true;
    }
    if (!free_.empty()) {
      chunk = std::move(free_.back());
      free_.pop_back();
    }
  }
  chunk.clear();
  chunk.reserve(ChunkSize);
  return chunk;
}

void WriteBehind::handOff(std::string& chunk) {
  WriteBehindWriter* writer = WriteBehindWriter::get();
  if (!writer) {
    // No second thread to be had: the chunk is written here and now.
    if (const int err = writeToStream(stream_, chunk.data(), chunk.size()); err != 0) fail(err);
    chunk.clear();
    return;
  }
  {
    std::lock_guard<std::mutex> hold(writer->lock);
    writer->jobs.push_back({this, std::move(chunk)});
    ++inFlight_;
  }
  writer->work.notify_one();
  chunk = std::string();
}

int WriteBehind::write(const void* data, std::size_t n) {
  if (const int err = error()) return err;
  const char* bytes = static_cast<const char*>(data);
  while (n > 0) {
    if (current_.capacity() < ChunkSize) current_ = freeChunk();
    const std::size_t take = n < ChunkSize - current_.size() ? n : ChunkSize - current_.size();
    current_.append(bytes, take);
    bytes += take;
    n -= take;
    if (current_.size() == ChunkSize) {
      if (const int err = waitForRoom()) return err;
      handOff(current_);
      if (const int err = error()) return err;
    }
  }
  return 0;
}

int WriteBehind::handOver(std::string& buffer, std::size_t count) {
  int err = error();
  if (err == 0 && count == 0) return 0;
  if (err == 0) {
    // The bytes written before go first.
    if (!current_.empty()) {
      err = waitForRoom();
      if (err == 0) handOff(current_);
    }
    if (err == 0) err = waitForRoom();
    if (err == 0) {
      // The bytes past `count` begin the buffer given back (copied before the writer has the
      // others).
      std::string next = freeChunk();
      next.append(buffer, count);
      buffer.resize(count);
      handOff(buffer);
      buffer = std::move(next);
      return error();
    }
  }
  buffer.clear();
  return err;
}

int WriteBehind::settle() {
  wait();
  if (const int err = error()) {
    current_.clear();
    return err;
  }
  if (!current_.empty()) {
    const int err = writeToStream(stream_, current_.data(), current_.size());
    current_.clear();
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
