// sndPlaySound with SND_MEMORY on fuzzed WAVE bytes in a global block:
// whatever the RIFF chunks say, the call reads only the block, answers
// FALSE for what is no playable sound, and plays (on the headless backend:
// lets its time pass) what is one.
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 512 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  quibfuzz::Platform platform;
  HGLOBAL block = quibfuzz::BlockOf({data, size});
  FUZZ_CHECK(block);
  auto* bytes = static_cast<const char*>(GlobalLock(block));
  sndPlaySound(bytes, SND_MEMORY | SND_SYNC);
  sndPlaySound(bytes, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
  // A sound that starts inside the block reaches only to its end.
  if (size > 12) sndPlaySound(bytes + 12, SND_MEMORY);
  GlobalUnlock(block);
  GlobalFree(block);
  return 0;
}
