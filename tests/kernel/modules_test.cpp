#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/trace.h"
#include "kernel/icons.h"
#include "kernel/instance.h"
#include "kernel/modules.h"
#include "kernel/resources.h"
#include "kernel/testing.h"
#include "support/platform_test.h"
#include "win.h"

namespace {

class Modules : public quibtest::PlatformTest {};

void ProcA() {}
void ProcB() {}

TEST_F(Modules, ProcInstancesAreCountedUntilFreed) {
  FARPROC a = MakeProcInstance(ProcA, plat::kernel::ModuleInstance());
  EXPECT_EQ(a, &ProcA);
  FARPROC a2 = MakeProcInstance(ProcA, plat::kernel::ModuleInstance());
  FARPROC b = MakeProcInstance(ProcB, plat::kernel::ModuleInstance());
  EXPECT_EQ(plat::CountLive().procs, 3);
  FreeProcInstance(a);
  FreeProcInstance(b);
  EXPECT_EQ(plat::CountLive().procs, 1);
  FreeProcInstance(b);  // once too often: ignored
  FreeProcInstance(nullptr);
  EXPECT_EQ(plat::CountLive().procs, 1);
  FreeProcInstance(a2);
  EXPECT_EQ(plat::CountLive().procs, 0);
  EXPECT_EQ(MakeProcInstance(nullptr, plat::kernel::ModuleInstance()), nullptr);
  EXPECT_EQ(plat::CountLive().procs, 0);
}

WORD g_flags;
BOOL g_register;
int g_calls;
void PenRegister(WORD flags, BOOL reg) {
  g_flags = flags;
  g_register = reg;
  ++g_calls;
}

TEST_F(Modules, ModuleHandlesAndStandInPenWindows) {
  EXPECT_EQ(GetModuleHandle("QUIB"), plat::kernel::ModuleInstance());
  EXPECT_EQ(GetModuleHandle("quib.exe"), plat::kernel::ModuleInstance());
  EXPECT_EQ(GetModuleHandle("PENWIN"), nullptr);
  EXPECT_EQ(plat::kernel::PenWindowsModule(), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);

  HMODULE pen = plat::kernel::testing::InstallPenWindows(
      {{"RegisterPenApp", reinterpret_cast<FARPROC>(
                              reinterpret_cast<void (*)()>(&PenRegister))}});
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(plat::kernel::PenWindowsModule(), pen);
  EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), pen.value);
  EXPECT_EQ(GetModuleHandle("penwin"), pen);
  EXPECT_EQ(GetProcAddress(pen, "Nope"), nullptr);
  EXPECT_EQ(GetProcAddress(pen, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(HMODULE(0), "RegisterPenApp"), nullptr);
  EXPECT_EQ(GetProcAddress(plat::kernel::ModuleInstance(), "RegisterPenApp"),
            nullptr);
  FARPROC p = GetProcAddress(pen, "REGISTERPENAPP");
  ASSERT_NE(p, nullptr);
  g_calls = 0;
  reinterpret_cast<void (*)(WORD, BOOL)>(reinterpret_cast<void (*)()>(p))(1, 0);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_flags, 1);
  EXPECT_EQ(g_register, 0);
  EXPECT_EQ(plat::kernel::testing::InstallModule("PENWIN", {}), nullptr);

  // A fresh start has no Pen Windows again.
  plat::StopRuntime();
  plat::StartRuntime(options_);
  EXPECT_EQ(plat::kernel::PenWindowsModule(), nullptr);

  // The built-in stand-in for runs of the real executable.
  plat::StopRuntime();
  setenv("QUIB_PENWINDOWS", "1", 1);
  plat::StartRuntime(options_);
  unsetenv("QUIB_PENWINDOWS");
  pen = plat::kernel::PenWindowsModule();
  ASSERT_NE(pen, nullptr);
  p = GetProcAddress(pen, "RegisterPenApp");
  ASSERT_NE(p, nullptr);
  reinterpret_cast<void (*)(WORD, BOOL)>(reinterpret_cast<void (*)()>(p))(1, 1);
  EXPECT_NE(Trace().find("pen-register flags=1 register=1"), std::string::npos)
      << Trace();
}

TEST_F(Modules, InstanceLockIsHeldOnePerDirectory) {
  using plat::kernel::InstanceLock;
  EXPECT_EQ(plat::kernel::AcquireInstanceLock(), InstanceLock::kHeld);
  EXPECT_EQ(plat::kernel::AcquireInstanceLock(),
            InstanceLock::kHeld);  // already ours
  // Another holder (a lock on another open file description, as another
  // process has) is refused until this one stops.
  std::string path = WinDir() + "/quib.lock";
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  plat::StopRuntime();
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  plat::StartRuntime(options_);
  std::string why = "untouched";
  EXPECT_EQ(plat::kernel::AcquireInstanceLock(&why), InstanceLock::kOther);
  EXPECT_EQ(why, "untouched");
  close(fd);
  EXPECT_EQ(plat::kernel::AcquireInstanceLock(), InstanceLock::kHeld);
}

// A directory that cannot be made, or a lock file in the way, is no other
// instance: the answer says which and why.
TEST_F(Modules, UnusableSettingsDirectoryIsNoOtherInstance) {
  using plat::kernel::InstanceLock;
  std::string file = WinDir() + "/plain";
  std::ofstream(file) << "x";
  mkdir((WinDir() + "/locked").c_str(), 0700);
  mkdir((WinDir() + "/locked/quib.lock").c_str(), 0700);
  const struct {
    std::string dir;
    const char* why;
  } cases[] = {
      {file + "/quib", "\" cannot be made (Not a directory)"},
      {file, "\" cannot be made (Not a directory)"},
      {"", "\" cannot be made (No such file or directory)"},
      {WinDir() + "/locked", "\" takes no lock file (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    plat::StopRuntime();
    plat::RuntimeOptions o = options_;
    o.windir = c.dir;
    plat::StartRuntime(o);
    std::string why;
    EXPECT_EQ(plat::kernel::AcquireInstanceLock(&why), InstanceLock::kUnusable);
    EXPECT_EQ(why, "the settings directory \"" + c.dir + c.why);
  }
  plat::StopRuntime();
  plat::StartRuntime(options_);
}

// The settings directory: QUIB_WINDIR, else $XDG_CONFIG_HOME/quib, else the
// home's .config/quib ($HOME, else the password database's home).
TEST(SettingsDirectory, ComesFromTheEnvironmentInItsOrder) {
  const char* names[] = {"QUIB_WINDIR", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  }
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const std::string db_home = pw->pw_dir;
  const struct {
    const char *windir, *xdg, *home;
    std::string want;
  } cases[] = {
      {"/w", "/x", "/h", "/w"},
      {nullptr, "/x", "/h", "/x/quib"},
      {"", "", "/h", "/h/.config/quib"},
      {nullptr, nullptr, nullptr, db_home + "/.config/quib"},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.windir, c.xdg, c.home};
    for (int i = 0; i < 3; ++i)
      values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    EXPECT_EQ(plat::OptionsFromEnvironment().windir, c.want);
  }
  for (int i = 0; i < 3; ++i)
    saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

TEST_F(Modules, TickCountIsPlatformTime) {
  EXPECT_EQ(GetTickCount(), plat::NowMs());
}

TEST_F(Modules, SystemIconsAndCursors) {
  const char* ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION,
                       IDI_ASTERISK};
  std::set<uint16_t> handles;
  const plat::kernel::IconImage* hand = nullptr;
  for (const char* id : ids) {
    HICON h = LoadIcon(HINSTANCE(0), id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadIcon(HINSTANCE(0), id), h);
    handles.insert(h.value);
    const plat::kernel::IconImage* im = plat::kernel::GetIconImage(h);
    ASSERT_NE(im, nullptr);
    int opaque = 0;
    for (uint8_t o : im->opaque) opaque += o;
    EXPECT_GT(opaque, 200);
    if (id == IDI_HAND) hand = im;
  }
  EXPECT_EQ(handles.size(), 5u);
  // The stop sign: red around a white cross, transparent corners.
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->opaque[0], 0);
  EXPECT_EQ(hand->pixels[16 * 32 + 16], 0xFFFFFFu);
  EXPECT_EQ(hand->pixels[16 * 32 + 5], 0xFF0000u);
  EXPECT_EQ(LoadIcon(HINSTANCE(0), MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(plat::kernel::GetIconImage(HICON(0)), nullptr);
  EXPECT_EQ(plat::kernel::GetIconImage(HICON(999)), nullptr);

  std::set<uint16_t> cursors;
  for (const char* id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS}) {
    HCURSOR c = LoadCursor(HINSTANCE(0), id);
    ASSERT_NE(c, nullptr);
    cursors.insert(c.value);
  }
  EXPECT_EQ(cursors.size(), 4u);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
