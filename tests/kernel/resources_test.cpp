#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/icons.h"
#include "kernel/resources.h"
#include "support/platform_test.h"
#include "win.h"

namespace {

class Resources : public quibtest::PlatformTest {};

const HINSTANCE kInst = plat::kernel::ModuleInstance();

TEST_F(Resources, StringTableByteExactInCodePage1252) {
  struct {
    UINT id;
    const char* text;
  } table[] = {
      {1000, "PWProtected"},
      {1001, "control.ini"},
      {1002, "ScreenSaver"},
      {1003, "Password"},
      {1004,
       "Die Eintr\xE4ge f\xFCr Neues Kennwort und Kennwort neu eingeben "
       "stimmen nicht \xFC"
       "berein.\n\nVersuchen Sie es erneut."},
      {1005, "Kennwort\xE4nderung"},
      {1006,
       "Der Eintrag f\xFCr Ihr altes Kennwort ist ung\xFCltig.\n\n\xDC"
       "berpr\xFC"
       "fen Sie Ihr Kennwort und Versuchen Sie es erneut."},
      {1007, "ScreenSaver.Quib"},
      {1008,
       "Nicht gen\xFCgend Speicherkapazit\xE4t vorhanden, um Hilfe zu "
       "starten.\n\nSchlie\xDF"
       "en Sie eine oder mehrere Applikationen und "
       "versuchen Sie es erneut."},
      {1009,
       "Das Kennwort konnte nicht gespeichert werden.\n\n\xDC"
       "berpr\xFC"
       "fen Sie, ob die Datei control.ini beschrieben werden kann, und "
       "versuchen Sie es erneut."},
      {1010,
       "Die Einstellungen konnten nicht gespeichert werden.\n\n\xDC"
       "berpr\xFC"
       "fen Sie, ob die Datei control.ini beschrieben werden kann, und "
       "versuchen Sie es erneut."},
  };
  for (const auto& s : table) {
    char buf[512];
    int n = LoadString(kInst, s.id, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), s.text) << s.id;
    EXPECT_EQ(n, static_cast<int>(std::strlen(s.text))) << s.id;

    // Truncated to the buffer, the NUL included; the answer is what fits.
    char small[6];
    std::memset(small, 'Z', sizeof small);
    EXPECT_EQ(LoadString(kInst, s.id, small, sizeof small), 5) << s.id;
    EXPECT_EQ(std::string(small), std::string(s.text, 5)) << s.id;
  }
  char one[1] = {'Z'};
  EXPECT_EQ(LoadString(kInst, 1000, one, 1), 0);
  EXPECT_EQ(one[0], '\0');
  char buf[8] = "old";
  EXPECT_EQ(LoadString(kInst, 999, buf, sizeof buf), 0);  // not in the table
  EXPECT_EQ(LoadString(kInst, 1011, buf, sizeof buf), 0);
  EXPECT_EQ(LoadString(HINSTANCE(77), 1000, buf, sizeof buf), 0);
  EXPECT_EQ(LoadString(kInst, 1000, nullptr, 10), 0);
  EXPECT_EQ(LoadString(kInst, 1000, buf, 0), 0);
}

// The module's release loop for a loaded and locked resource.
void Release(HGLOBAL h) {
  while (GlobalUnlock(h)) {
  }
  while (FreeResource(h)) {
  }
}

TEST_F(Resources, ReleaseLoopFreesALoadedLockedResource) {
  HRSRC r = FindResource(kInst, MAKEINTRESOURCE(0), RT_STRING);
  EXPECT_EQ(r, nullptr);
  // The first block of strings holds 1000 to 1015 (block 1000 / 16 + 1).
  r = FindResource(kInst, MAKEINTRESOURCE(63), RT_STRING);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(FindResource(kInst, "#63", RT_STRING), r);
  EXPECT_EQ(FindResource(kInst, "#63", MAKEINTRESOURCE(RT_STRING_ID)), r);
  DWORD size = SizeofResource(kInst, r);
  EXPECT_GT(size, 0u);

  HGLOBAL h = LoadResource(kInst, r);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LoadResource(kInst, r), h);  // loaded twice: one block
  EXPECT_EQ(GlobalSize(h), size);
  void* p = LockResource(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  auto raw = plat::kernel::FindResourceBytes(RT_STRING_ID, 63);
  ASSERT_EQ(raw.size(), size);
  EXPECT_EQ(std::memcmp(p, raw.data(), size), 0);

  plat::LiveCounts live = plat::CountLive();
  EXPECT_EQ(live.resources, 1);
  EXPECT_EQ(live.global, 0);

  Release(h);
  EXPECT_EQ(plat::CountLive().Total(), 0);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_FALSE(FreeResource(h));  // a loop on a stale handle ends as well

  // Loaded again after the release: a fresh block.
  h = LoadResource(kInst, r);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plat::CountLive().resources, 1);
  EXPECT_FALSE(FreeResource(h));
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(Resources, BadArgumentsFindNothing) {
  EXPECT_EQ(FindResource(kInst, nullptr, RT_STRING), nullptr);
  EXPECT_EQ(FindResource(kInst, "NOPE", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(HINSTANCE(9), MAKEINTRESOURCE(63), RT_STRING),
            nullptr);
  EXPECT_EQ(LoadResource(kInst, HRSRC(999)), nullptr);
  EXPECT_EQ(SizeofResource(kInst, HRSRC(0)), 0u);
  EXPECT_EQ(LockResource(HGLOBAL(0)), nullptr);
  EXPECT_TRUE(plat::kernel::FindResourceBytes(RT_DIALOG_ID, 1).empty());
}

// A resource image built by hand: the checks hold for damaged images.
std::vector<uint8_t> Entry(std::vector<uint16_t> type_name, size_t data_size,
                           uint8_t fill) {
  std::vector<uint8_t> e;
  auto dword = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) e.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  size_t ids = type_name.size() * 2;
  size_t header = 8 + ids + 16;
  header = (header + 3) & ~size_t{3};
  dword(static_cast<uint32_t>(data_size));
  dword(static_cast<uint32_t>(header));
  for (uint16_t w : type_name) {
    e.push_back(static_cast<uint8_t>(w));
    e.push_back(static_cast<uint8_t>(w >> 8));
  }
  while (e.size() < header - 16) e.push_back(0);
  for (int i = 0; i < 16; ++i) e.push_back(0);
  for (size_t i = 0; i < data_size; ++i) e.push_back(fill);
  while (e.size() % 4) e.push_back(0);
  return e;
}

std::vector<uint8_t> g_image;

class HandMadeImage : public quibtest::PlatformTest {
  void Configure(plat::RuntimeOptions& o) override { o.resources = g_image; }
};

TEST_F(HandMadeImage, NamedTypesAndNamesAndDamage) {
  // Each image replaces the one the platform started with.
  auto restart = [&](std::vector<uint8_t> img) {
    plat::StopRuntime();
    g_image = std::move(img);
    options_.resources = g_image;
    plat::StartRuntime(options_);
  };
  std::vector<uint8_t> img = Entry({0xFFFF, 0, 0xFFFF, 0}, 0, 0);
  auto wave = Entry({'W', 'A', 'V', 'E', 0, 'F', 'a', 'n', 0}, 5, 0x11);
  auto bmp = Entry({0xFFFF, RT_BITMAP_ID, 'Z', 'E', 'L', 0}, 7, 0x22);
  img.insert(img.end(), wave.begin(), wave.end());
  img.insert(img.end(), bmp.begin(), bmp.end());
  restart(img);

  HRSRC w = FindResource(kInst, "fan", "wave");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SizeofResource(kInst, w), 5u);
  HRSRC z = FindResource(kInst, "ZEL", RT_BITMAP);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(SizeofResource(kInst, z), 7u);
  EXPECT_EQ(FindResource(kInst, "ZEL", "WAVE"), nullptr);
  EXPECT_EQ(plat::kernel::FindResourceBytes("WAVE", "FAN")[4], 0x11);

  // Damaged images: each cut or lie keeps the entries before it.
  for (size_t cut = 0; cut < img.size(); ++cut) {
    std::vector<uint8_t> part(img.begin(), img.begin() + cut);
    restart(part);
    HRSRC r = FindResource(kInst, "ZEL", RT_BITMAP);
    if (r) {
      EXPECT_EQ(SizeofResource(kInst, r), 7u);
    }
  }
  std::vector<uint8_t> lie = img;
  lie[wave.size() + 32] = 0xFF;  // the data size of the bitmap entry
  lie[wave.size() + 32 + 3] = 0x7F;
  restart(lie);
  EXPECT_EQ(FindResource(kInst, "ZEL", RT_BITMAP), nullptr);
  std::vector<uint8_t> name_runs_off = img;
  name_runs_off.resize(32 + 8 + 6);  // a name without its end
  restart(name_runs_off);
  EXPECT_EQ(FindResource(kInst, "FAN", "WAVE"), nullptr);
}

}  // namespace

namespace {

TEST_F(Resources, TheModulesPictureSoundIconAndDialogs) {
  HRSRC zel = FindResource(kInst, "zel", RT_BITMAP);
  ASSERT_NE(zel, nullptr);
  // A packed DIB: the 40-byte header first.
  HGLOBAL h = LoadResource(kInst, zel);
  auto* p = static_cast<const uint8_t*>(LockResource(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 40);
  EXPECT_GT(GlobalSize(h), 465u * 600u);
  Release(h);
  HRSRC fan = FindResource(kInst, "FAN", "wave");
  ASSERT_NE(fan, nullptr);
  EXPECT_EQ(std::memcmp(plat::kernel::FindResourceBytes("WAVE", "FAN").data(),
                        "RIFF", 4),
            0);
  for (WORD id : {2000, 2001, 2002, 2003})
    EXPECT_FALSE(plat::kernel::FindResourceBytes(RT_DIALOG_ID, id).empty())
        << id;

  HICON icon = LoadIcon(kInst, MAKEINTRESOURCE(100));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIcon(kInst, MAKEINTRESOURCE(100)), icon);
  EXPECT_NE(plat::kernel::GetIconImage(icon), nullptr);
  EXPECT_EQ(LoadIcon(kInst, MAKEINTRESOURCE(101)), nullptr);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
