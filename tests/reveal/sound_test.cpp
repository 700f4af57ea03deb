// The bounce sound's way to the speaker: the RIFF image read with every size
// checked, and sndPlaySound playing it to its end or refusing it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "mm/wave.h"
#include "platform_test.h"
#include "win.h"

namespace {

using quibtest::PutLe32;

// A wave image like the fanfare's: fmt (PCM, mono, 8 bits), fact, data.
std::vector<uint8_t> Wave(uint32_t samples, uint32_t rate = 22050) {
  std::vector<uint8_t> v;
  auto add = [&](const char* s, size_t n) { v.insert(v.end(), s, s + n); };
  auto add32 = [&](uint32_t x) {
    for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
  };
  auto add16 = [&](uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
  };
  add("RIFF", 4);
  add32(4 + 24 + 12 + 8 + samples + (samples & 1));
  add("WAVE", 4);
  add("fmt ", 4);
  add32(16);
  add16(1), add16(1), add32(rate), add32(rate), add16(1), add16(8);
  add("fact", 4);
  add32(4);
  add32(samples);
  add("data", 4);
  add32(samples);
  for (uint32_t i = 0; i < samples; i++) v.push_back(uint8_t(128 + i % 7));
  if (samples & 1) v.push_back(0);
  return v;
}

constexpr size_t kFmt = 12, kFact = 36, kData = 48;

TEST(ParseWave, ReadsTheFanfaresForm) {
  std::vector<uint8_t> w = Wave(171086);
  plat::SoundClip clip;
  ASSERT_TRUE(plat::mm::ParseWave(w, clip));
  EXPECT_EQ(clip.samples_per_second, 22050u);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.bits_per_sample, 8);
  EXPECT_EQ(clip.data.size(), 171086u);
  EXPECT_EQ(clip.data.data(), w.data() + kData + 8);
  EXPECT_EQ(clip.DurationMs(), 7760u);
}

TEST(ParseWave, RefusesDamagedImages) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  } const cases[] = {
      {"empty", [](std::vector<uint8_t>& w) { w.clear(); }},
      {"not RIFF", [](std::vector<uint8_t>& w) { w[0] = 'X'; }},
      {"not WAVE", [](std::vector<uint8_t>& w) { w[8] = 'X'; }},
      {"RIFF longer than the memory",
       [](std::vector<uint8_t>& w) { PutLe32(w, 4, uint32_t(w.size())); }},
      {"RIFF length near 4 GB",
       [](std::vector<uint8_t>& w) { PutLe32(w, 4, 0xFFFFFFF8u); }},
      {"cut in the middle of the samples",
       [](std::vector<uint8_t>& w) { w.resize(w.size() / 2); }},
      {"data chunk longer than the RIFF",
       [](std::vector<uint8_t>& w) { PutLe32(w, kData + 4, 0xFFFFFFF0u); }},
      {"fmt chunk longer than the RIFF",
       [](std::vector<uint8_t>& w) { PutLe32(w, kFmt + 4, 0x7FFFFFFFu); }},
      {"fmt too short",
       [](std::vector<uint8_t>& w) { PutLe32(w, kFmt + 4, 8); }},
      {"not PCM", [](std::vector<uint8_t>& w) { w[kFmt + 8] = 2; }},
      {"no channels", [](std::vector<uint8_t>& w) { w[kFmt + 10] = 0; }},
      {"12 bits", [](std::vector<uint8_t>& w) { w[kFmt + 22] = 12; }},
      {"no rate", [](std::vector<uint8_t>& w) { PutLe32(w, kFmt + 12, 0); }},
      {"block alignment 0", [](std::vector<uint8_t>& w) { w[kFmt + 20] = 0; }},
      {"no fmt chunk", [](std::vector<uint8_t>& w) { w[kFmt] = 'x'; }},
      {"no data chunk", [](std::vector<uint8_t>& w) { w[kData] = 'x'; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> w = Wave(1000);
    c.damage(w);
    plat::SoundClip clip;
    EXPECT_FALSE(plat::mm::ParseWave(w, clip)) << c.what;
    EXPECT_TRUE(clip.data.empty()) << c.what;
  }
  (void)kFact;
}

TEST(ParseWave, SkipsUnknownChunksAndTheirPadding) {
  std::vector<uint8_t> w = Wave(11);  // odd data: a pad byte follows
  // put an odd-sized "LIST" chunk before the samples, padded
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3,   0,
                               0,   0,   'a', 'b', 'c', 0};
  w.insert(w.begin() + kData, list.begin(), list.end());
  PutLe32(w, 4, uint32_t(w.size() - 8));
  plat::SoundClip clip;
  ASSERT_TRUE(plat::mm::ParseWave(w, clip));
  EXPECT_EQ(clip.data.size(), 11u);
  EXPECT_EQ(clip.data[0], 128);
}

class SndPlaySoundTest : public quibtest::PlatformTest {
 protected:
  // The image in a global block of exactly its size, as a resource is.
  HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    return h;
  }
};

TEST_F(SndPlaySoundTest, PlaysFromMemoryToTheEnd) {
  HGLOBAL h = Block(Wave(171086));
  uint32_t before = plat::NowMs();
  EXPECT_TRUE(sndPlaySound(static_cast<LPCSTR>(GlobalLock(h)),
                           SND_MEMORY | SND_NODEFAULT));
  EXPECT_EQ(plat::NowMs() - before, 7760u);
  EXPECT_NE(Trace().find(" sound bytes=171086 ms=7760\n"), std::string::npos)
      << Trace();
  while (GlobalUnlock(h)) {
  }
  GlobalFree(h);
}

// The header claims more than the block holds: nothing is played and
// nothing beyond the block is read.
TEST_F(SndPlaySoundTest, RefusesAnImageLongerThanItsBlock) {
  std::vector<uint8_t> w = Wave(5000);
  w.resize(w.size() - 100);
  HGLOBAL h = Block(w);
  uint32_t before = plat::NowMs();
  EXPECT_FALSE(sndPlaySound(static_cast<LPCSTR>(GlobalLock(h)),
                            SND_MEMORY | SND_NODEFAULT));
  EXPECT_EQ(plat::NowMs(), before);
  EXPECT_EQ(Trace().find(" sound "), std::string::npos);
  while (GlobalUnlock(h)) {
  }
  GlobalFree(h);
}

TEST_F(SndPlaySoundTest, SoundsByNameAreNotKept) {
  EXPECT_FALSE(sndPlaySound("fanfare.wav", SND_NODEFAULT));
  EXPECT_EQ(Trace().find(" sound "), std::string::npos);
}

}  // namespace
