// Keys from a byte stream: the terminal in raw mode, or standard input when it is not a terminal
// (so `printf 'iy' | kavix` answers two questions). Bytes go through decodeKey
// (platform/host/key_decoder.h). An escape sequence that has begun is given EscapeWaitMs (a lone ESC)
// or SequenceWaitMs (ESC [ ..., a partial UTF-8 character) for the rest to arrive; when nothing
// comes in that time, or the input ends, what is there is decoded as it stands (a lone ESC is
// Esc). Ctrl+C is never handed over as a key: it requests a break (platform/pc/ctrl_break.h).
//
// While waiting, the source also watches up to two more descriptors (the host's wake pipe, the
// terminal when keys come from elsewhere) and calls the wake hook when one is readable or a
// signal interrupts the wait; the hook must consume what made the descriptor readable.
#pragma once

#include <cstdint>

#include "platform/pc/keyboard.h"

namespace kavix {

constexpr int EscapeWaitMs = 10;
constexpr int SequenceWaitMs = 100;

struct ByteKeyHooks {
  int watchFds[2] = {-1, -1};
  void (*wake)() = nullptr;
};

// Reads keys from `fd` from now on (the descriptor stays the caller's) and makes this the key
// source. Bytes and keys still pending from an earlier descriptor are dropped.
void useByteKeys(int fd, ByteKeyHooks hooks = {});

// The key source reading the descriptor given to useByteKeys.
const KeySource& byteKeySource();

// Reads what the descriptor holds now, without waiting, and decodes it (type-ahead; a Ctrl+C
// among it requests a break).
void pumpByteKeys();

// No descriptor, nothing pending.
void resetByteKeys();

}  // namespace kavix
