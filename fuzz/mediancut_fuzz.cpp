// MedianCut on a fuzzed histogram and box: the input's last bytes give the
// box (bounds may leave the 32-level cube), the number of colours (mostly
// few) and how lPixels is reckoned (the box's true count, or a fuzzed one);
// the rest are (cell, count) pairs. The run writes no more colours than
// asked for and reads only the histogram.
#include <algorithm>
#include <vector>

#include "dib/dib.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr size_t kCells = 32 * 32 * 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::span<const uint8_t> input(data, size);
  quibfuzz::Tail p(input, 16);
  WORD box[6];
  for (WORD& b : box) b = p.Byte() % 40;  // now and then beyond 31
  // Each colour is a cut through the box: mostly a few, now and then the
  // whole table (255 or 256).
  uint8_t many = p.Byte();
  WORD colors = static_cast<WORD>(many < 16 ? 255 + (many & 1) : many % 33);
  bool true_count = p.Byte() % 4 != 0;
  LONG fuzzed = static_cast<LONG>(p.Int16()) * p.Range(1, 9);

  static std::vector<WORD> histogram(kCells);
  std::fill(histogram.begin(), histogram.end(), WORD{0});
  for (size_t i = 0; i + 4 <= input.size(); i += 4) {
    size_t cell = (input[i] | input[i + 1] << 8) % kCells;
    histogram[cell] = static_cast<WORD>(input[i + 2] | input[i + 3] << 8);
  }
  LONG count = 0;
  for (WORD r = box[0]; r <= box[1] && r < 32; ++r)
    for (WORD g = box[2]; g <= box[3] && g < 32; ++g)
      for (WORD b = box[4]; b <= box[5] && b < 32; ++b)
        count += histogram[r * 1024u + g * 32u + b];

  quibfuzz::Platform platform;
  std::vector<RGBQUAD> table(colors ? colors : 1);
  wColorIndex = 0;
  wCutCount = 0;
  wCutTotal = colors;
  hProgressDlg = HWND();
  MedianCut(histogram.data(), table.data(), box[0], box[1], box[2], box[3],
            box[4], box[5], colors, true_count ? count : fuzzed);
  FUZZ_CHECK(wColorIndex <= colors);
  return 0;
}
