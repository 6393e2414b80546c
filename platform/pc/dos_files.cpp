/*
 * Maps DOS paths onto host paths, looking up each component without regard to case, and runs
 * DosFile over a host stdio stream. A regular file opened to be written sends its bytes through a
 * WriteBehind writer. Every file with a writer sits in one registry, so a failure met behind one
 * file is raised at the flush or close of any file, earliest failure first. A whole-or-nothing
 * file keeps a length it is cut back to when a write fails. Most operations end the program with a
 * DOS I/O status on failure, while the try variants return the errno. A Replace file is committed
 * to its name only at the end of close.
 */
#include "platform/pc/dos_files.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/program_exit.h"
#include "platform/host/host_files.h"
#include "platform/host/temp_files.h"
#include "platform/host/write_behind.h"

namespace kavix {

namespace {

// The open files that are written behind, for the failure one of them meets to be raised at the
// close, flush or sync of another (the program's files are used from its one main thread). Made
// once and never destroyed: files of static duration (the reports) are closed by their
// destructors at the program's end, after the statics of this file could be gone.
std::vector<DosFile*>& filesWritingBehind() {
  static auto* files = new std::vector<DosFile*>;
  return *files;
}

// Erases the file's entry when present and does nothing otherwise, so abandon, rollBack and
// stopWritingBehind may each call it.
void forgetWritingBehind(const DosFile* file) {
  std::vector<DosFile*>& files = filesWritingBehind();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i] == file) {
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// The moved file keeps its writer, so its registry entry must follow the new address. Otherwise
// raiseFailedWriteBehind would read the moved-from object, whose behind_ is now empty.
void movedWritingBehind(const DosFile* from, DosFile* to) {
  for (DosFile*& file : filesWritingBehind())
    if (file == from) file = to;
}

// A regular file opened to be written: written behind.
bool writesRegularFile(DosFile::Mode mode, bool replacing) {
  switch (mode) {
    case DosFile::Mode::Create:
    case DosFile::Mode::CreateNew:
    case DosFile::Mode::Append: return true;
    case DosFile::Mode::Replace: return replacing;  // not a device or a pipe written directly
    case DosFile::Mode::Read:
    case DosFile::Mode::ReadWrite: break;
  }
  // Read and ReadWrite give false: such files write straight through the stream.
  return false;
}

// For FileKind::Fifo the reason reads "a FIFO (named pipe) stands there, not a regular file".
std::string notRegularReason(FileKind kind) {
  return std::string(fileKindText(kind)) + " stands there, not a regular file";
}

// Create, Replace and CreateNew read as "creating"; Read, ReadWrite and Append read as "opening".
const char* modeVerb(DosFile::Mode mode) {
  return mode == DosFile::Mode::Create || mode == DosFile::Mode::Replace || mode == DosFile::Mode::CreateNew
             ? "creating"
             : "opening";
}

}  // namespace

std::string hostPath(std::string_view dosPath) {
  std::string path(dosPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  // A drive letter means nothing here and is dropped: "C:\FD\X" is "/FD/X", "C:X" is "X" in
  // the current directory.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.erase(0, 2);
  // An empty path, or a bare drive such as "C:", comes back empty, which tryOpen treats as ENOENT.
  if (path.empty()) return path;

  std::string result;
  std::size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  // pos runs up to size() inclusive so the component after the last '/' is taken too. "/FD/X"
  // yields "/", then FD, then X, each passed to entryWithoutCase with the path built so far; empty
  // components from doubled or trailing slashes are skipped.
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    const std::string part = path.substr(pos, next - pos);
    if (!part.empty()) result = entryWithoutCase(result, part);
    pos = next + 1;
  }
  return result;
}

// An absolute path is shown as it is. A relative one gets the current directory in front unless
// that is ".", so "X" under "/home" shows as "/home/X".
std::string shownPath(std::string_view path) {
  if (path.empty() || path[0] == '/') return std::string(path);
  std::string shown = currentDirectory();
  if (shown == ".") return std::string(path);
  if (shown.back() != '/') shown += '/';
  return shown + std::string(path);
}

const char* fileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::Directory: return "a directory";
    case FileKind::Fifo: return "a FIFO (named pipe)";
    case FileKind::Socket: return "a socket";
    case FileKind::Device: return "a device";
    case FileKind::Missing:
    case FileKind::Regular: break;
  }
  // Missing and Regular give an empty string.
  return "";
}

bool dosFileExists(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  const std::string path = hostPath(dosPath);
  const FileKind kind = fileKindAt(path);
  if (kind == FileKind::Missing) return false;
  // Whatever is not a regular file "exists", so that opening it gives its message instead of
  // the program taking the name for free and creating a file there.
  if (kind != FileKind::Regular) return true;
  // A regular file counts as existing only when readableAt accepts it.
  return readableAt(path);
}

bool sameDosFile(std::string_view dosPathA, std::string_view dosPathB) {
  return sameHostFile(hostPath(dosPathA), hostPath(dosPathB));
}

// Permission, read-only and directory errors, and any errno not listed, all give IoAccessDenied.
int openErrorStatus(int systemError) {
  switch (systemError) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR: return IoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return IoAccessDenied;
    default: return IoAccessDenied;
  }
}

// The file name is CP437 and is turned into UTF-8 for the message; the status goes to endProgram
// along with the message.
void fatalIoErrorBecause(int status, std::string_view operation, std::string_view file, std::string_view reason) {
  std::string message = "I/O error " + std::to_string(status) + ": " + std::string(operation) + " " +
                        utf8FromCp437(file) + ": " + std::string(reason);
  endProgram(status, message);
}

void fatalIoError(int status, std::string_view operation, std::string_view file, int systemError) {
  // A systemError of 0 marks a short read, as readExact passes it.
  fatalIoErrorBecause(status, operation, file,
                      systemError != 0 ? std::string(std::strerror(systemError)) : "unexpected end of file");
}

void requireRegularFile(std::string_view dosPath) {
  const std::string path = hostPath(dosPath);
  const FileKind kind = fileKindAt(path);
  // A missing path passes, so the caller may go on to create it; any other kind that is not
  // regular ends the program.
  if (kind != FileKind::Missing && kind != FileKind::Regular)
    fatalIoErrorBecause(IoAccessDenied, "opening", shownPath(path), notRegularReason(kind));
}

// other is left with no stream, no pending file and no kept length, and its writer is moved out,
// so its destructor's abandon has nothing to close or drop.
DosFile::DosFile(DosFile&& other) noexcept
    : file_(other.file_),
      dosName_(std::move(other.dosName_)),
      hostName_(std::move(other.hostName_)),
      pending_(std::move(other.pending_)),
      syncOnClose_(other.syncOnClose_),
      refused_(other.refused_),
      keepLength_(other.keepLength_),
      behind_(std::move(other.behind_)) {
  if (behind_) movedWritingBehind(&other, this);
  other.file_ = nullptr;
  other.pending_ = PendingFile{};
  other.keepLength_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // Settles and closes whatever this file held before it takes over other's stream.
    abandon();
    file_ = other.file_;
    dosName_ = std::move(other.dosName_);
    hostName_ = std::move(other.hostName_);
    pending_ = std::move(other.pending_);
    syncOnClose_ = other.syncOnClose_;
    refused_ = other.refused_;
    keepLength_ = other.keepLength_;
    behind_ = std::move(other.behind_);
    if (behind_) movedWritingBehind(&other, this);
    other.file_ = nullptr;
    other.pending_ = PendingFile{};
    other.keepLength_ = -1;
  }
  return *this;
}

DosFile::~DosFile() { abandon(); }

// Releases the file without raising errors, as the destructor, tryOpen and move assignment need. A
// whole-or-nothing file whose writes failed is cut back. dropPendingFile runs last, so a pending
// file that close did not commit is dropped rather than linked.
void DosFile::abandon() {
  if (behind_) {
    // What is written behind goes out first, as a stream's buffer does at its close; after a
    // failure nothing more is written (a whole-or-nothing file is taken back).
    if (behind_->settle() != 0 && keepLength_ >= 0) rollBack();
    forgetWritingBehind(this);
    behind_.reset();
  }
  // What a whole-or-nothing file still buffers either goes out whole or is taken back.
  if (file_ && keepLength_ >= 0 && std::fflush(file_) != 0) rollBack();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  keepLength_ = -1;
  dropPendingFile(pending_);
}

bool DosFile::tryOpen(std::string_view dosPath, Mode mode) {
  // Resets the per-open state. openHostStream fills file_ and pending_, and sets refused_ to the
  // kind that refused the open; on false errno holds the cause for open to report.
  abandon();
  syncOnClose_ = true;
  refused_ = FileKind::Missing;
  dosName_ = std::string(dosPath);
  hostName_ = hostPath(dosPath);
  if (hostName_.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!openHostStream(hostName_, mode, file_, pending_, refused_)) return false;
  // Only write modes on regular files get a writer; readers, devices and pipes use the stream
  // directly.
  if (writesRegularFile(mode, replacing())) startWritingBehind();
  return true;
}

void DosFile::startWritingBehind() {
  behind_ = std::make_unique<WriteBehind>(file_);
  // A file synced before its rename has its bytes start for the disk as they are written.
  behind_->writeBackEarly(replacing() && syncOnClose_);
  filesWritingBehind().push_back(this);
}

// Waits for the writer so the stream can be used directly. A failure met there ends the program
// and is marked reported so raiseFailedWriteBehind will not raise it again.
void DosFile::settle() {
  if (!behind_) return;
  if (const int err = behind_->settle(); err != 0) {
    behind_->reported = true;
    failWrite("writing", err);
  }
}

void DosFile::stopWritingBehind() {
  if (!behind_) return;
  settle();
  forgetWritingBehind(this);
  behind_.reset();
}

// After waitForWritesBehind, picks among all registered files the unreported error with the lowest
// failureOrder. The earliest failure is then the one reported, even while a different file is
// being flushed or closed.
void DosFile::raiseFailedWriteBehind() {
  if (filesWritingBehind().empty()) return;
  waitForWritesBehind();
  DosFile* first = nullptr;
  for (DosFile* file : filesWritingBehind()) {
    const WriteBehind& b = *file->behind_;
    if (b.error() != 0 && !b.reported && (!first || b.failureOrder() < first->behind_->failureOrder())) first = file;
  }
  if (!first) return;
  first->behind_->reported = true;
  first->failWrite("writing", first->behind_->error());
}

std::FILE* DosFile::stream() {
  // Settled first so a caller using the stream does not interleave with bytes the writer still
  // holds.
  settle();
  return file_;
}

void DosFile::open(std::string_view dosPath, Mode mode) {
  if (!tryOpen(dosPath, mode)) {
    // errno is saved at once because building the shown name may change it. The failure is then
    // reported in order: a FIFO refusing Replace, any other kind that is not regular, and finally
    // the errno mapped by openErrorStatus.
    const int err = errno;
    const std::string shown = hostName_.empty() ? dosName_ : shownPath(hostName_);
    if (refused_ == FileKind::Fifo && mode == Mode::Replace)
      fatalIoErrorBecause(IoAccessDenied, modeVerb(mode), shown, "a FIFO (named pipe) that nothing reads");
    if (refused_ != FileKind::Missing)
      fatalIoErrorBecause(IoAccessDenied, modeVerb(mode), shown, notRegularReason(refused_));
    fatalIoError(openErrorStatus(err), modeVerb(mode), shown, err);
  }
}

// Stops the writer and flushes, then takes the stream's length as the point a later failure cuts
// back to.
void DosFile::keepWholeOrNothing() {
  if (!file_) return;
  stopWritingBehind();
  keepLength_ = -1;
  std::fflush(file_);
  keepLength_ = hostStreamLength(file_);
}

// The caller supplies the cut-back length; after this, writes go straight to the stream.
void DosFile::keepWholeOrNothing(long length) {
  if (!file_) return;
  stopWritingBehind();
  keepLength_ = length;
}

// Unlike the other two, this keeps the writer or starts one, so writes stay behind with a cut back
// to length.
void DosFile::keepWholeOrNothingBehind(long length) {
  if (!file_) return;
  keepLength_ = length;
  if (!behind_) startWritingBehind();
  // (It is synced before what counts on its records is written.)
  behind_->writeBackEarly(true);
}

// Turns off the sync before the rename in close, and the writer's early write-back.
void DosFile::skipSyncOnClose() {
  syncOnClose_ = false;
  if (behind_) behind_->writeBackEarly(false);
}

// Waits for and drops the writer before cutting, then cuts the file to keepLength_ and closes it.
// file_ is null afterwards, so later calls find no open file.
void DosFile::rollBack() {
  if (!file_) return;
  if (behind_) {
    // Nothing of the file is with the writer while it is cut.
    behind_->wait();
    forgetWritingBehind(this);
    behind_.reset();
  }
  if (keepLength_ >= 0) {
    // The bytes the stream still holds are dropped, never written after the cut.
    cutHostStream(file_, keepLength_);
  }
  std::fclose(file_);
  file_ = nullptr;
  keepLength_ = -1;
}

void DosFile::failWrite(const char* operation, int systemError) {
  // A whole-or-nothing file is cut back before the program ends, so the partial write is not kept.
  if (keepLength_ >= 0) rollBack();
  fatalIoError(IoDiskWriteError, operation, shownPath(hostName_), systemError);
}

std::size_t DosFile::read(void* buffer, std::size_t n) {
  if (!file_) fatalIoError(IoFileNotOpen, "reading", shownPath(hostName_), EBADF);
  settle();
  const std::size_t got = std::fread(buffer, 1, n, file_);
  // A short count without ferror means end of file and is returned; only a stream error ends the
  // program.
  if (got < n && std::ferror(file_)) fatalIoError(IoDiskReadError, "reading", shownPath(hostName_), errno);
  return got;
}

void DosFile::readExact(void* buffer, std::size_t n) {
  // Passes 0 so that the message reads "unexpected end of file".
  if (read(buffer, n) != n) fatalIoError(IoDiskReadError, "reading", shownPath(hostName_), 0);
}

void DosFile::write(const void* data, std::size_t n) {
  if (!file_) fatalIoError(IoFileNotOpen, "writing", shownPath(hostName_), EBADF);
  // An empty write returns before reaching the writer; with a writer, its error is raised here.
  if (n == 0) return;
  if (behind_) {
    if (const int err = behind_->write(data, n); err != 0) {
      behind_->reported = true;
      failWrite("writing", err);
    }
    return;
  }
  if (std::fwrite(data, 1, n, file_) != n) failWrite("writing", errno);
}

void DosFile::handOver(std::string& bytes) { handOver(bytes, bytes.size()); }

void DosFile::handOver(std::string& bytes, std::size_t count) {
  if (!file_) fatalIoError(IoFileNotOpen, "writing", shownPath(hostName_), EBADF);
  if (const int err = tryHandOver(bytes, count); err != 0) failWrite("writing", err);
}

// With a writer the bytes go to behind_->handOver. Without one they are written and the first
// count erased, so count 3 of "abcde" leaves "de". On any error, including EBADF for a closed
// file, bytes is cleared.
int DosFile::tryHandOver(std::string& bytes, std::size_t count) {
  int err = EBADF;
  if (file_ && behind_) {
    err = behind_->handOver(bytes, count);
    if (err != 0) behind_->reported = true;
  } else if (file_) {
    err = count == 0 ? 0 : tryWrite(bytes.data(), count);
    if (err == 0) bytes.erase(0, count);
  }
  if (err != 0) bytes.clear();
  return err;
}

int DosFile::tryWrite(const void* data, std::size_t n) {
  if (!file_) return EBADF;
  if (behind_) {
    const int err = behind_->write(data, n);
    if (err != 0) behind_->reported = true;
    return err;
  }
  // errno is cleared so that a failure setting none is given as EIO; clearerr lets the stream be
  // used again.
  errno = 0;
  if (std::fwrite(data, 1, n, file_) == n) return 0;
  const int err = errno != 0 ? errno : EIO;
  std::clearerr(file_);
  return err;
}

int DosFile::tryFlush() {
  if (!file_) return EBADF;
  if (behind_) {
    if (const int err = behind_->settle(); err != 0) {
      behind_->reported = true;
      return err;
    }
  }
  errno = 0;
  if (std::fflush(file_) == 0) return 0;
  const int err = errno != 0 ? errno : EIO;
  std::clearerr(file_);
  return err;
}

void DosFile::flush() {
  // Another file's earlier write-behind failure is raised first, then this file is settled and
  // flushed.
  raiseFailedWriteBehind();
  if (!file_) return;
  settle();
  if (std::fflush(file_) != 0) failWrite("writing", errno);
}

void DosFile::seek(long offset, int whence) {
  if (!file_) fatalIoError(IoFileNotOpen, "seeking in", shownPath(hostName_), EBADF);
  settle();
  if (std::fseek(file_, offset, whence) != 0) fatalIoError(IoDiskReadError, "seeking in", shownPath(hostName_), errno);
}

long DosFile::tell() {
  if (!file_) fatalIoError(IoFileNotOpen, "seeking in", shownPath(hostName_), EBADF);
  settle();
  const long pos = std::ftell(file_);
  if (pos < 0) fatalIoError(IoDiskReadError, "seeking in", shownPath(hostName_), errno);
  return pos;
}

// Seeks to the end and back, so the position is unchanged: at 10 in a 50-byte file it returns 50
// and leaves 10.
long DosFile::size() {
  const long here = tell();
  seek(0, SEEK_END);
  const long end = tell();
  seek(here, SEEK_SET);
  return end;
}

void DosFile::sync() {
  // Flushed first so the sync covers every byte written.
  flush();
  if (!file_) return;
  if (const int err = syncHostStream(file_); err != 0) fatalIoError(IoDiskWriteError, "writing", dosName_, err);
}

void DosFile::truncate(long length) {
  flush();
  if (!file_) fatalIoError(IoFileNotOpen, "writing", dosName_, EBADF);
  if (const int err = truncateHostStream(file_, length); err != 0)
    fatalIoError(IoDiskWriteError, "writing", dosName_, err);
  // After the cut the position moves to the new end, so the next write continues at length.
  seek(length, SEEK_SET);
}

// The order is: raise other files' failures, drop the writer, flush a whole-or-nothing file (cut
// back on failure), flush, sync a Replace file when syncOnClose_ is on, close, and only then
// commit the pending file to the name.
void DosFile::close() {
  raiseFailedWriteBehind();
  if (!file_) return;
  stopWritingBehind();
  if (keepLength_ >= 0) {
    if (std::fflush(file_) != 0) failWrite("writing", errno);
    keepLength_ = -1;
  }
  std::FILE* f = file_;
  // file_ is cleared before the stream is closed, so the abandon on failure does not close it a
  // second time.
  file_ = nullptr;
  bool flushed = std::fflush(f) == 0;
  int flushErr = errno;
  if (flushed && replacing() && syncOnClose_) {
    if (const int err = syncHostStream(f); err != 0) flushed = false, flushErr = err;
  }
  const bool closed = std::fclose(f) == 0;
  const int closeErr = errno;
  if (!flushed || !closed) {
    // Finds no stream here and drops the pending file before the program ends.
    abandon();
    if (!flushed) fatalIoError(IoDiskWriteError, "writing", shownPath(hostName_), flushErr);
    fatalIoError(IoDiskWriteError, "closing", shownPath(hostName_), closeErr);
  }
  if (replacing()) {
    // If linking the pending file to the name fails, the pending file is dropped and the program
    // ends.
    if (const int err = commitPendingFile(pending_, hostName_, true); err != 0) {
      dropPendingFile(pending_);
      fatalIoError(IoDiskWriteError, "replacing", shownPath(hostName_), err);
    }
  }
}

std::string readWholeDosFile(std::string_view dosPath) {
  DosFile file;
  file.open(dosPath, DosFile::Mode::Read);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const std::size_t got = file.read(buffer, sizeof buffer);
    bytes.append(buffer, got);
    // Reads in 4096-byte chunks until a short read, so a file of exactly 8192 bytes takes a third
    // read that returns 0.
    if (got < sizeof buffer) break;
  }
  file.close();
  return bytes;
}

void replaceFileAtomically(std::string_view dosPath, std::string_view bytes) {
  // The same temporary file and rename as a Replace file: the old file's permissions are kept,
  // and the temporary name is a fresh one that nothing else can already stand at.
  requireRegularFile(dosPath);
  DosFile file;
  file.open(dosPath, DosFile::Mode::Replace);
  file.write(bytes);
  file.close();
}

bool renameWithoutReplacing(std::string_view fromDosPath, std::string_view toDosPath) {
  return renameHostWithoutReplacing(hostPath(fromDosPath), hostPath(toDosPath));
}

}  // namespace kavix
