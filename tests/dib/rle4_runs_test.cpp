// The 4-bit expansion's word-at-a-time runs against a decoder that sets
// one pixel at a time: random streams of every run length at both column
// parities, runs that reach the end of the row and of the bits, deltas,
// and data cut anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dib/dib.h"
#include "kernel/testing.h"
#include "platform_test.h"
#include "rle_reference.h"

namespace {

// Codes for a picture `w` wide: encoded and absolute runs of `lengths`
// (drawn at random when empty), now and then a delta or an end of line,
// the runs left to pass the row's end.
std::vector<BYTE> RandomStream(std::mt19937& rng, long w, long h,
                               const std::vector<int>& lengths) {
  std::vector<BYTE> d;
  auto any = [&](int n) { return int(rng() % unsigned(n)); };
  long x = 0, y = 0;
  for (size_t code = 0; y < h; code++) {
    int len = lengths.empty() ? 1 + any(any(8) == 0 ? 255 : 40)
                              : lengths[code % lengths.size()];
    int kind = any(40);
    if (kind == 0 || x >= w + 40) {
      d.insert(d.end(), {0, 0});
      x = 0, y++;
    } else if (kind == 1) {
      int dx = any(9), dy = any(6) == 0;
      d.insert(d.end(), {0, 2, BYTE(dx), BYTE(dy)});
      x += dx, y += dy;
    } else if (any(2) == 0 || len < 3) {
      d.insert(d.end(), {BYTE(len), BYTE(rng())});
      x += len;
    } else {
      d.insert(d.end(), {0, BYTE(len)});
      size_t bytes = size_t(len + 1) / 2;
      for (size_t i = 0; i < bytes + bytes % 2; i++) d.push_back(BYTE(rng()));
      x += len;
    }
  }
  d.insert(d.end(), {0, 1});
  return d;
}

class Rle4RunsTest : public quibtest::PlatformTest {
 protected:
  // RLEtoDIB of the stream against the reference, pixel by pixel, with
  // the padding of every row left 0.
  void ExpectExpands(const std::vector<BYTE>& d, long w, long h,
                     const char* what) {
    const size_t table = 16 * 4;
    HGLOBAL src = GlobalAlloc(GHND, DWORD(40 + table + d.size()));
    BYTE* p = static_cast<BYTE*>(GlobalLock(src));
    BITMAPINFOHEADER bi{40, LONG(w), LONG(h), 1, 4, BI_RLE4, DWORD(d.size()),
                        0,  0,       16,      0};
    std::memcpy(p, &bi, 40);
    if (!d.empty()) std::memcpy(p + 40 + table, d.data(), d.size());
    GlobalUnlock(src);
    HGLOBAL out = RLEtoDIB(src);
    ASSERT_NE(out, nullptr) << what;
    const BYTE* bits = static_cast<const BYTE*>(GlobalLock(out)) + 40 + table;
    const size_t stride = size_t(w + 7) / 8 * 4;
    std::vector<BYTE> want =
        quibtest::ReferenceDecode(d.data(), d.size(), w, h, true);
    long wrong = 0;
    for (long y = 0; y < h; y++) {
      const BYTE* row = bits + size_t(y) * stride;
      for (long x = 0; x < w; x++) {
        BYTE v = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
        if (v != want[size_t(y * w + x)] && wrong++ < 5)
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is "
                        << int(v) << ", not " << int(want[size_t(y * w + x)]);
      }
      for (size_t i = size_t(w + 1) / 2; i < stride; i++)
        if (row[i] != 0 && wrong++ < 5)
          ADD_FAILURE() << what << ": padding of row " << y;
    }
    GlobalUnlock(out);
    GlobalFree(out);
    GlobalFree(src);
  }
};

// Random streams on pictures whose rows end at every parity and padding,
// the last row ending the bits; every length around the word sizes the
// runs are put together in, at both column parities.
TEST_F(Rle4RunsTest, RandomStreamsMatchThePlainDecoder) {
  std::mt19937 rng(29);
  for (long w : {1L, 7L, 30L, 31L, 64L, 93L, 200L, 511L})
    for (int round = 0; round < 6; round++) {
      long h = 1 + long(rng() % 40);
      ExpectExpands(RandomStream(rng, w, h, {}), w, h, "random");
    }
  for (int len = 1; len <= 255; len++)
    for (int lead : {0, 1}) {
      std::vector<int> lengths = {len, len + lead, 1, len};
      ExpectExpands(RandomStream(rng, 300, 8, lengths), 300, 8, "lengths");
    }
}

// Every stream cut short at each byte: what was decoded stays, nothing past
// the data is read.
TEST_F(Rle4RunsTest, CutStreamsKeepWhatWasDecoded) {
  std::mt19937 rng(4);
  std::vector<BYTE> d = RandomStream(rng, 61, 4, {});
  for (size_t n = 0; n <= d.size(); n++)
    ExpectExpands(std::vector<BYTE>(d.begin(), d.begin() + long(n)), 61, 4,
                  "cut");
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
