// The headless script parser on fuzzed text, both ways it arrives: as the
// QUIB_SCRIPT file read at start, and fed in-process. A bad script is a
// message naming its line (or the file), never a crash.
#include <fstream>
#include <string>

#include "backend/headless.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string path = quibfuzz::WorkDir() + "/script.txt";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data),
              static_cast<std::streamsize>(size));
  }
  plat::RuntimeOptions options = quibfuzz::Platform::Options();
  options.script_path = path;
  quibfuzz::Platform platform(options);
  const std::string& error = plat::headless::ScriptError();
  FUZZ_CHECK(error.empty() || error.rfind(path + ": line ", 0) == 0);
  std::string fed_error;
  bool fed = plat::headless::Feed(
      std::string_view(reinterpret_cast<const char*>(data), size), &fed_error);
  // Both ways parse alike.
  FUZZ_CHECK(fed == error.empty());
  FUZZ_CHECK(fed || error == path + ": " + fed_error);
  return 0;
}
