#include "platform/host/byte_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/pc/ctrl_break.h"
#include "platform/host/key_decoder.h"

namespace kavix {

namespace {

struct ByteKeys {
  int fd = -1;
  ByteKeyHooks hooks;
  std::string bytes;               // read, not decoded yet (an incomplete sequence at most)
  std::deque<std::uint16_t> keys;  // decoded, not read by the program yet
  bool ended = false;              // the descriptor reached its end (or failed)
};

ByteKeys in;

void wake() {
  if (in.hooks.wake) in.hooks.wake();
  checkForBreak();
}

// Waits up to timeoutMs (-1: without limit) for input and reads what there is. True when bytes
// came or the input ended; false when the time ran out.
bool fill(int timeoutMs) {
  if (in.fd < 0) {
    in.ended = true;
    return true;
  }
  for (;;) {
    pollfd fds[3] = {{in.fd, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 1;
    for (int w : in.hooks.watchFds)
      if (w >= 0) fds[count++].fd = w;
    const int ready = ::poll(fds, count, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) {
        wake();
        continue;
      }
      in.ended = true;
      return true;
    }
    if (ready == 0) return false;
    bool woken = false;
    for (nfds_t i = 1; i < count; ++i) {
      if (!fds[i].revents) continue;
      woken = true;
      // A watched descriptor that is gone would wake us forever: stop watching it.
      if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL))
        for (int& w : in.hooks.watchFds)
          if (w == fds[i].fd) w = -1;
    }
    if (woken) wake();
    if (!fds[0].revents) continue;
    char buffer[512];
    const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
    if (got > 0) {
      in.bytes.append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) {
      wake();
      continue;
    }
    if (got < 0 && errno == EAGAIN) continue;
    in.ended = true;  // end of input, or a read error (a terminal that hung up)
    return true;
  }
}

// Decodes every complete key of the pending bytes; `final` resolves an incomplete sequence.
void decodePending(bool final) {
  while (!in.bytes.empty()) {
    const DecodedKey d = decodeKey(in.bytes, final || in.ended);
    if (d.status == KeyDecodeStatus::NeedMore) break;
    if (d.status == KeyDecodeStatus::Key) {
      if (d.key == CtrlBreakKey) requestBreak();
      else in.keys.push_back(d.key);
    }
    in.bytes.erase(0, d.length);
  }
  checkForBreak();
}

bool readKeyWord(std::uint16_t& key) {
  for (;;) {
    decodePending(false);
    if (!in.keys.empty()) {
      key = in.keys.front();
      in.keys.pop_front();
      return true;
    }
    if (!in.bytes.empty()) {
      // A sequence has begun: wait a little for its rest, else take it as it stands.
      if (!fill(in.bytes.size() == 1 ? EscapeWaitMs : SequenceWaitMs)) decodePending(true);
      continue;
    }
    if (in.ended) return false;
    fill(-1);
  }
}

bool keyWaiting() {
  pumpByteKeys();
  // An incomplete sequence becomes a key within SequenceWaitMs at most.
  return !in.keys.empty() || !in.bytes.empty();
}

const KeySource source{keyWaiting, readKeyWord};

}  // namespace

void useByteKeys(int fd, ByteKeyHooks hooks) {
  resetByteKeys();
  in.fd = fd;
  in.hooks = hooks;
  setKeySource(&source);
}

const KeySource& byteKeySource() { return source; }

void pumpByteKeys() {
  decodePending(false);
  if (in.fd >= 0 && !in.ended) {
    fill(0);
    decodePending(false);
  }
}

void resetByteKeys() { in = ByteKeys{}; }

}  // namespace kavix
