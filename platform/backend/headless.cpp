// The headless backend (placeholder: a virtual clock and no input).
#include "backend.h"
#include "core/runtime.h"

namespace plat {
namespace {

class Headless final : public Backend {
 public:
  const char* Name() const override { return "headless"; }
  uint32_t Now() override { return now_; }
  void Present(Screen&) override {}
  void Poll() override {}
  void Wait(uint32_t deadline) override {
    if (deadline != UINT32_MAX && deadline > now_) now_ = deadline;
  }
  void PlaySound(const SoundClip& clip) override { now_ += clip.DurationMs(); }

 private:
  uint32_t now_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(const RuntimeOptions&) {
  return std::make_unique<Headless>();
}

}  // namespace plat
