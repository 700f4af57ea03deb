// sndPlaySound: plays a sound image from memory, synchronously, through the
// backend. Sounds by name (the [sounds] entries, wave files) are not kept on
// this platform: such a call answers FALSE.
#include "backend/backend.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "kernel/memory.h"
#include "mm/wave.h"
#include "win.h"

namespace {

// The bytes from `p` to the end of the global block that holds it; for
// memory outside every block (the caller's own), as much as the RIFF
// header claims.
std::span<const uint8_t> ImageAt(const void* p) {
  const uint8_t* begin = nullptr;
  size_t size = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(p);
  if (plat::kernel::FindGlobalBlock(p, nullptr, &begin, &size))
    return {bytes, size - static_cast<size_t>(bytes - begin)};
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
