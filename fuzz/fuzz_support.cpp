#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/trace.h"
#include "gdi/testing.h"
#include "kernel/testing.h"
#include "user/testing.h"

namespace quibfuzz {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}

void RemoveWorkDir();

std::string MakeWorkDir() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = std::string(base) + "/quib-fuzz-XXXXXX";
  // The settings directory inside it too: a target that writes a settings
  // file of its own must find it there from the first input on.
  if (!mkdtemp(dir.data()) || mkdir((dir + "/windir").c_str(), 0700) != 0) {
    std::perror("quib-fuzz: no working directory");
    std::abort();
  }
  std::atexit(RemoveWorkDir);
  return dir;
}

void RemoveWorkDir() {
  std::error_code ec;
  std::filesystem::remove_all(WorkDir(), ec);
}

}  // namespace

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "quib-fuzz: %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

const std::string& WorkDir() {
  // Never destroyed: the exit handler that removes the folder needs it.
  static const std::string* dir = new std::string(MakeWorkDir());
  return *dir;
}

plat::RuntimeOptions Platform::Options() {
  plat::RuntimeOptions o;
  o.backend = "headless";
  o.screen_width = 160;
  o.screen_height = 120;
  o.screen_given = true;
  o.windir = WorkDir() + "/windir";  // made with the work directory
  o.limit_ms = 600000;
  return o;
}

Platform::Platform(plat::RuntimeOptions options) {
  plat::StartRuntime(options);
  // What one input may make: headers that declare more reach every check
  // of the code under test and are then refused by the platform, as on a
  // host without the memory.
  plat::kernel::testing::FailAllocationsAbove(kMaxBlockBytes);
  plat::gdi::testing::LimitPixels(kMaxPixels);
  // Refusals are boxes of the module's fixed texts; their windows would
  // cost more than the readers under test.
  plat::user::testing::AnswerMessageBoxes(true);
  baseline_ = plat::CountLive().Total();
}

Platform::~Platform() {
  plat::LiveCounts c = plat::CountLive();
  if (c.Total() != baseline_) {
    std::fprintf(stderr,
                 "quib-fuzz: left allocated: windows=%ld dcs=%ld gdi=%ld "
                 "global=%ld local=%ld resources=%ld procs=%ld files=%ld "
                 "hooks=%ld\n",
                 c.windows, c.dcs, c.gdi, c.global, c.local, c.resources,
                 c.procs, c.files, c.hooks);
    Fail("every handle the input made is given back", __FILE__, __LINE__);
  }
  plat::StopRuntime();
}

Tail::Tail(std::span<const uint8_t>& input, size_t count) {
  if (count > sizeof bytes_) count = sizeof bytes_;
  count_ = count;
  size_t have = std::min(count, input.size());
  std::memcpy(bytes_, input.data() + input.size() - have, have);
  input = input.first(input.size() - have);
}

uint8_t Tail::Byte() { return next_ < count_ ? bytes_[next_++] : 0; }

int Tail::Range(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }

int16_t Tail::Int16() {
  uint16_t lo = Byte();
  return static_cast<int16_t>(lo | Byte() << 8);
}

std::optional<DibInput> SplitDibInput(const uint8_t* data, size_t size,
                                      size_t params) {
  if (size > kMaxDibInput) return std::nullopt;
  std::span<const uint8_t> input(data, size);
  Tail tail(input, params);
  if (input.size() >= 14 && input[0] == 'B' && input[1] == 'M')
    input = input.subspan(14);
  return DibInput{input, tail};
}

HGLOBAL BlockOf(std::span<const uint8_t> bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (!h) return h;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return HGLOBAL();
  }
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

size_t PackedBitsOffset(std::span<const uint8_t> dib) {
  if (dib.size() < 40) return dib.size();
  uint32_t size = Le32(dib.data());
  uint16_t bits = static_cast<uint16_t>(dib[14] | dib[15] << 8);
  uint32_t compression = Le32(dib.data() + 16);
  uint32_t used = Le32(dib.data() + 32);
  uint64_t entries = used ? used : (bits <= 8 ? 1u << bits : 0);
  // A 40-byte header of bit fields is followed by its three masks.
  uint64_t masks = size == 40 && compression == BI_BITFIELDS ? 12 : 0;
  uint64_t offset = uint64_t{size} + masks + 4 * entries;
  // Far beyond the block the pointer would not be formed by any caller.
  return static_cast<size_t>(std::min<uint64_t>(offset, dib.size() + 4096));
}

}  // namespace quibfuzz
