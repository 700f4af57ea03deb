// What every fuzz target shares: a fresh platform for each input that must
// end with nothing left allocated, checks that stop the run with a message,
// parameters taken from the input's tail, and global blocks holding bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/runtime.h"
#include "win.h"

namespace quibfuzz {

// Reports a broken promise of the code under test and aborts, so the fuzzer
// keeps the input.
[[noreturn]] void Fail(const char* what, const char* file, int line);
#define FUZZ_CHECK(cond) \
  ((cond) ? void(0) : ::quibfuzz::Fail(#cond, __FILE__, __LINE__))

// What the platform gives one input: global and local blocks of at most
// kMaxBlockBytes; bitmaps, decoded pictures and lines of text of at most
// kMaxPixels.
// Larger requests fail as on a host out of memory, so that a header of any
// declared size costs no more than the input that carries it.
constexpr uint32_t kMaxBlockBytes = 256 * 1024;
constexpr uint64_t kMaxPixels = 64 * 1024;
// The longest packed DIB input (its block must be had).
constexpr size_t kMaxDibInput = 64 * 1024;

// A platform started for one input: headless, a small screen, no trace, a
// settings directory of the process's own (on a memory file system where
// there is one), the limits above, and message boxes answered at once
// (their default button) without a window. At its end every handle the
// input made must have been given back.
class Platform {
 public:
  explicit Platform(plat::RuntimeOptions options = Options());
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // The options a Platform starts with unless told otherwise.
  static plat::RuntimeOptions Options();

 private:
  long baseline_ = 0;
};

// A directory of the process's own for files the targets write; removed
// when the process ends.
const std::string& WorkDir();

// Parameters from the end of the input: the last `count` bytes (zeros where
// the input is shorter) are taken off it and read one after the other.
class Tail {
 public:
  Tail(std::span<const uint8_t>& input, size_t count);
  uint8_t Byte();
  // A value in [lo, hi] from the next byte.
  int Range(int lo, int hi);
  // A 16-bit signed value from the next two bytes.
  int16_t Int16();

 private:
  uint8_t bytes_[64] = {};
  size_t count_ = 0, next_ = 0;
};

// The input of a DIB target: a packed DIB and the parameters taken off its
// end. A BMP file's 14-byte file header before the DIB is skipped, so files
// of a BMP collection serve as inputs.
struct DibInput {
  std::span<const uint8_t> dib;
  Tail params;
};

// Nothing when the input is longer than kMaxDibInput. Whatever its header
// declares is left to the code under test.
std::optional<DibInput> SplitDibInput(const uint8_t* data, size_t size,
                                      size_t params);

// A movable global block holding a copy of `bytes` (at least one byte);
// null when it cannot be had.
HGLOBAL BlockOf(std::span<const uint8_t> bytes);

// Where a packed DIB's bits begin: after its header and colour table, as
// the header says (the header size, the masks after a 40-byte header of
// bit fields, biClrUsed or the full table of the bit count). Not limited to
// the block: a caller that trusts the header computes this pointer too, and
// the platform must refuse it.
size_t PackedBitsOffset(std::span<const uint8_t> dib);

}  // namespace quibfuzz
