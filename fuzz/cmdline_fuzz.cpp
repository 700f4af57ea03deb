// Command lines: the saver's (and an XScreenSaver host's) read by
// ReadLaunch with a fuzzed XSCREENSAVER_WINDOW, and quibdib's split into
// arguments and read as numbers. The input is the command line, then after
// a NUL byte (when there is one) the environment's window.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "kits/screensaver.h"
#include "quibdib/quibdib.h"

namespace {

constexpr size_t kMaxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t nul = all.find('\0');
  std::string line = all.substr(0, nul);
  std::string window =
      nul == std::string::npos ? "" : all.substr(nul + 1).c_str();

  for (const char* env : {static_cast<const char*>(nullptr), window.c_str()}) {
    plat::Launch l = plat::ReadLaunch(line, env);
    // A line that cannot be read configures, and says why.
    FUZZ_CHECK(l.error.empty() || l.mode == plat::LaunchMode::kConfigure);
    if (l.mode != plat::LaunchMode::kHosted) FUZZ_CHECK(l.window == 0);
  }

  char buffer[64];
  LPSTR args[6];
  int n = SplitCommandLine(line.c_str(), buffer, sizeof buffer, args, 6);
  FUZZ_CHECK(n >= -1 && n <= 6);
  for (int i = 0; i < n; ++i) {
    FUZZ_CHECK(args[i] >= buffer && args[i] < buffer + sizeof buffer);
    size_t room = static_cast<size_t>(buffer + sizeof buffer - args[i]);
    FUZZ_CHECK(memchr(args[i], '\0', room) != nullptr);
    DWORD v = 7;
    if (ParseNumber(args[i], 1, 65535, &v)) FUZZ_CHECK(v >= 1 && v <= 65535);
  }
  return 0;
}
