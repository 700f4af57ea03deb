// sndPlaySound: plays a sound image from memory, synchronously, through the
// backend. Sounds by name (the [sounds] entries, wave files) are not kept on
// this platform: such a call answers FALSE.
#include "backend/backend.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "kernel/internal.h"
#include "mm/wave.h"
#include "win.h"

namespace {

// Global handles are table slots from 0x0100 on.
constexpr uint32_t kFirstGlobal = 0x0100;

// PRIVATE SHIM until the kernel offers a lookup of the global block that
// holds a pointer: walks the block table through the kernel's own records.
// The bytes from `p` to the end of its global block; for memory outside
// every block (the caller's own), as much as the RIFF header claims.
std::span<const uint8_t> ImageAt(const void* p) {
  auto at = reinterpret_cast<uintptr_t>(p);
  for (uint32_t h = kFirstGlobal; h <= 0xFFFF; ++h) {
    plat::kernel::detail::MemBlock* b =
        plat::kernel::detail::GlobalBlock(static_cast<uint16_t>(h));
    if (!b || !b->data) continue;
    auto begin = reinterpret_cast<uintptr_t>(b->data.get());
    if (at < begin || at >= begin + b->size) continue;
    return {static_cast<const uint8_t*>(p), b->size - (at - begin)};
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(p);
  uint32_t riff = uint32_t{bytes[4]} | (uint32_t{bytes[5]} << 8) |
                  (uint32_t{bytes[6]} << 16) | (uint32_t{bytes[7]} << 24);
  return {bytes, size_t{riff} + 8};
}

}  // namespace

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
  if (sound == nullptr) return TRUE;  // nothing plays on, nothing to stop
  if (!(flags & SND_MEMORY)) return FALSE;
  plat::SoundClip clip;
  if (!plat::mm::ParseWave(ImageAt(sound), clip)) return FALSE;
  plat::trace::Line("sound")
      .Num("bytes", static_cast<long long>(clip.data.size()))
      .Num("ms", clip.DurationMs());
  // Every sound plays to its end before the call returns, also one asked
  // for with SND_ASYNC: the platform has no sound of its own running beside
  // the task.
  plat::TheBackend().PlaySound(clip);
  return TRUE;
}
