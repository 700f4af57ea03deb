// quibdib's commands on a fuzzed BMP file, run through its WinMain as the
// tool runs them: `info` (the input stage: the file's headers and colours),
// `copy` (the picture read as every command takes it, ReadDIB or LoadImage
// and DDBtoDIB, and written back), and `reduce` with a fuzzed number of
// colours, with and without error diffusion (the histogram, the median
// cut, the nearest entry of each cell and the diffused errors). Whatever
// the file, a command ends with its exit code and gives back what it made.
// The command and the colours come from the input's last two bytes.
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "gdi/testing.h"
#include "quibdib/quibdib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > quibfuzz::kMaxDibInput) return 0;
  std::span<const uint8_t> file(data, size);
  quibfuzz::Tail p(file, 2);
  uint8_t command = p.Byte();
  // Each colour is a cut through the histogram's cube, two walks of the
  // whole cube for each: up to 4, enough for the mapping and the diffusion
  // to meet every case (the mediancut target takes the whole table).
  int colors = 1 + p.Byte() % 4;
  const std::string& dir = quibfuzz::WorkDir();
  {
    std::ofstream out(dir + "/in.bmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  std::string line;
  // A reduction walks the whole cube of the histogram several times: one
  // input in sixteen, every other one with error diffusion.
  uint8_t kind = command % 32;
  if (kind < 15)
    line = "info " + dir + "/in.bmp";
  else if (kind < 30)
    line = "copy " + dir + "/in.bmp " + dir + "/out.bmp";
  else
    line = "reduce " + dir + "/in.bmp " + dir + "/out.bmp " +
           std::to_string(colors) + (kind == 31 ? " --dither" : "");
  // Without the tool's resources: the reduction's progress dialog, the
  // same for every input, is not made.
  plat::RuntimeOptions options = quibfuzz::Platform::Options();
  options.command_line = line;
  quibfuzz::Platform platform(options);
  // Every pixel is converted, counted, mapped and diffused, several times
  // over: pictures of at most 8 K pixels (the BMP suite's 127 x 64 fit).
  plat::gdi::testing::LimitPixels(8192);
  int code = WinMain(HINSTANCE(1), HINSTANCE(), line.data(), SW_HIDE);
  FUZZ_CHECK(code == EXIT_DONE || code == EXIT_FAILED);
  return 0;
}
