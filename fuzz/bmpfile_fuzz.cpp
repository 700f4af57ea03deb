// The toolkit's BMP file readers on a fuzzed file: IsBMPFile and ReadDIB
// (with ReadDIBInfo under it), then WriteDIB of what was read and ReadDIB
// of that file, which must give back the same packed DIB.
#include <cstring>
#include <fstream>
#include <string>

#include "dib/dib.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = quibfuzz::kMaxDibInput;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data),
            static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string in = quibfuzz::WorkDir() + "/in.bmp";
  std::string out = quibfuzz::WorkDir() + "/out.bmp";
  WriteFile(in, data, size);
  quibfuzz::Platform platform;
  IsBMPFile(in.c_str());
  HGLOBAL dib = ReadDIB(in.c_str());
  if (dib) {
    FUZZ_CHECK(WriteDIB(out.c_str(), dib));
    HGLOBAL again = ReadDIB(out.c_str());
    FUZZ_CHECK(again);
    FUZZ_CHECK(GlobalSize(again) == GlobalSize(dib));
    const void* a = GlobalLock(dib);
    const void* b = GlobalLock(again);
    FUZZ_CHECK(std::memcmp(a, b, GlobalSize(dib)) == 0);
    GlobalUnlock(again);
    GlobalUnlock(dib);
    GlobalFree(again);
    GlobalFree(dib);
  }
  return 0;
}
