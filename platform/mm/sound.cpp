// sndPlaySound: plays a sound image from memory, synchronously, through the
// backend. Sounds by name (the [sounds] entries, wave files) are not kept on
// this platform: such a call answers FALSE.
#include "backend/backend.h"
#include "core/runtime.h"
#include "core/trace.h"
#include "mm/wave.h"
#include "win.h"

namespace {

// The bytes from `p` to the end of the memory it lies in. Until the kernel
// answers where a pointer's block ends, the RIFF header's own length bounds
// the image.
std::span<const uint8_t> ImageAt(const void* p) {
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
