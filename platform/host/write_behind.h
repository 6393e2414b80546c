// Writing behind the program: the bytes the program writes to a regular file are gathered in
// chunks, and each full chunk is written to the file's C stream by one second thread, so that the
// kernel's share of the writing (the copy into the page cache) overlaps the program's own work.
//
// One writer thread serves every file. It is made on first use and lives as long as the program:
// it waits for work and holds nothing, so an end of the program never waits for it. It takes no
// asynchronous signal (they all go to the program's own thread, as before there was a second
// one); the signals that a write itself raises (SIGXFSZ past a size limit) end the program as they
// always did. A fork waits until the writer has written every chunk handed to it, and the child
// makes a writer of its own when it needs one.
//
// A file has at most MostInFlight chunks with the writer: a writer that falls behind makes the
// program wait (it always progresses on a regular file), and the memory stays bounded (a file's
// chunks are its one being filled, the ones with the writer, and a buffer its caller has handed
// over and got an empty one back for). The program's files are used from its one main thread;
// only the chunks and their results cross to the writer, under one lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace kavix {

class WriteBehind {
 public:
  static constexpr std::size_t ChunkSize = 256 * 1024;
  static constexpr int MostInFlight = 2;

  // Pre: `stream` is open for writing on a regular file. While chunks are with the writer, nothing
  // else touches the stream: settle() first. The writer is made with the first file, so that
  // what lives for the whole run is there from then on.
  explicit WriteBehind(std::FILE* stream);
  // Waits for the chunks with the writer; the chunk being filled is dropped (settle() first to
  // keep it).
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Takes a copy of the bytes; a full chunk goes to the writer (after waiting for room when
  // MostInFlight chunks are with it). Returns 0, or the errno of the failure met on the stream
  // (after which nothing more is written to it).
  [[nodiscard]] int write(const void* data, std::size_t n);
  // Hands the first `count` bytes of `buffer` to the writer without a copy, after every byte
  // written before them (waiting for room as write() does), and puts a buffer of at least
  // ChunkSize bytes of capacity in its place that holds the bytes past `count` (the buffer handed
  // over comes back to the file once written). With `count` 0 the buffer is left as it is.
  // Returns 0, or the errno of the failure met on the stream (the buffer is then emptied and
  // nothing more is written). Pre: count <= buffer.size().
  [[nodiscard]] int handOver(std::string& buffer, std::size_t count);
  // Waits until the writer has written this file's chunks, then writes the chunk being filled
  // to the stream on this thread: afterwards the stream is as if every byte had been written to
  // it directly. Returns 0, or the errno of the failure (nothing is written after it).
  [[nodiscard]] int settle();
  // Waits until the writer has written this file's chunks; the chunk being filled stays.
  void wait();

  // The errno of the first failure met on the stream; 0 while none.
  int error() const { return error_.load(std::memory_order_acquire); }
  // The place of that failure among all failures met by writes behind (earlier ones are lower).
  unsigned long failureOrder() const { return failureOrder_.load(std::memory_order_acquire); }

  // The file is to be forced to the disk later (synced before it replaces its old copy, or
  // before the record that counts on it): the writer then has the system start writing its
  // bytes to the disk every WriteBackEvery bytes, so that the sync at the end waits only for
  // the last of them. Only a hint: the sync still answers for every byte.
  void writeBackEarly(bool yes) { writeBackEarly_.store(yes, std::memory_order_relaxed); }
  static constexpr std::size_t WriteBackEvery = 4 * 1024 * 1024;

  // The failure has been reported to the program (set and read by the program's thread).
  bool reported = false;

 private:
  friend struct WriteBehindWriter;

  std::FILE* stream_;
  std::string current_;  // the chunk being filled (the program's); its bytes are its size
  // Under the writer's lock: the chunks written and free to be filled again (empty, their
  // capacity kept), how many are with the writer.
  std::vector<std::string> free_;
  int inFlight_ = 0;
  bool chunksMade_ = false;  // the file's chunks have been made
  std::atomic<int> error_{0};
  std::atomic<unsigned long> failureOrder_{0};
  std::atomic<bool> writeBackEarly_{false};
  std::size_t sinceWriteBack_ = 0;  // bytes written since the last start (the writer's own)

  // Waits until fewer than MostInFlight chunks are with the writer, or a failure; its errno.
  int waitForRoom();
  // An empty chunk of at least ChunkSize bytes of capacity: a free one, else a new one.
  std::string freeChunk();
  // Gives `chunk` (not empty) to the writer, or writes it here when no writer can be had; it is
  // left empty (its capacity kept, or a free chunk's).
  void handOff(std::string& chunk);
  void fail(int systemError);
};

// Waits until the writer has written every chunk handed to it, of every file.
void waitForWritesBehind();

}  // namespace kavix
