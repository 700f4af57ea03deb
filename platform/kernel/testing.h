// Hooks for tests of any layer: make memory allocations fail, and install
// stand-in modules (such as Pen Windows) whose entries a test can watch.
//
// Every setting here is reset when the platform starts (StartRuntime), so a
// test that uses quibtest::PlatformTest begins with none of them active.
//
//   plat::kernel::testing::FailNextAllocations(1);
//   EXPECT_EQ(GlobalAlloc(GHND, 100), nullptr);   // this one fails
//   EXPECT_NE(GlobalAlloc(GHND, 100), nullptr);   // the next succeeds
//
//   plat::kernel::testing::FailAllocationsAbove(65536);
//   // every GlobalAlloc/GlobalReAlloc/LocalAlloc asking for more fails
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win.h"

namespace plat::kernel::testing {

// The next `count` calls of GlobalAlloc, GlobalReAlloc and LocalAlloc fail
// (answer NULL and change nothing), whatever they ask for. Each failed call
// uses up one. 0 switches it off.
void FailNextAllocations(int count);

// Every GlobalAlloc, GlobalReAlloc and LocalAlloc asking for more than
// `bytes` fails until switched off with 0.
void FailAllocationsAbove(DWORD bytes);

// Switches both off.
void ResetAllocationFailures();

// How many allocations failed through these hooks since the platform
// started: a test sees that its failure path was really taken.
int InjectedFailures();

// How often each file call was made since the platform started: a test
// sees that a large transfer went through in one call, and every open
// matched by a close.
struct FileCallCounts {
  int open = 0, lread = 0, lwrite = 0, hread = 0, hwrite = 0, llseek = 0,
      lclose = 0;
};
FileCallCounts FileCalls();

// The next WritePrivateProfileString that changes a file stops halfway
// through writing the new file, as a full disk or a crash would: the call
// answers FALSE and the old file must be left whole.
void InterruptNextProfileWrite();

// A stand-in module: a name and named entries that GetProcAddress finds
// (compared without regard to case, as the platform does). The procedures
// are called as the caller casts them; declare them with the real types
// and cast to FARPROC here (through void (*)() to keep the compiler quiet):
//   reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&MyRegister))
struct ModuleEntry {
  std::string name;
  FARPROC proc;
};

// Installs a module under `name` (GetModuleHandle finds it) and answers its
// handle; 0 when the name is taken or empty.
HMODULE InstallModule(const std::string& name,
                      std::vector<ModuleEntry> entries);

// Installs a stand-in Pen Windows module ("PENWIN"): PenWindowsModule() and
// GetSystemMetrics(SM_PENWINDOWS) answer its handle from then on.
HMODULE InstallPenWindows(std::vector<ModuleEntry> entries);

}  // namespace plat::kernel::testing
