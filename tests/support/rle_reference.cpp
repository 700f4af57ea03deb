#include "rle_reference.h"

namespace quibtest {

std::vector<BYTE> ReferenceDecode(const BYTE* d, size_t n, long w, long h,
                                  bool four) {
  std::vector<BYTE> px(size_t(w) * size_t(h), 0);
  long x = 0, y = 0;
  auto put = [&](BYTE v) {
    if (x < w) px[size_t(y) * size_t(w) + size_t(x)] = v;
    x++;
  };
  auto nibble = [&](BYTE b, int k) { return BYTE(k % 2 ? b & 15 : b >> 4); };
  size_t i = 0;
  while (i + 2 <= n && y < h) {
    BYTE a = d[i], b = d[i + 1];
    i += 2;
    if (a != 0) {
      for (int k = 0; k < a; k++) put(four ? nibble(b, k) : b);
    } else if (b == 0) {
      x = 0, y++;
    } else if (b == 1) {
      break;
    } else if (b == 2) {
      if (i + 2 > n) break;
      x += d[i], y += d[i + 1];
      i += 2;
    } else {
      size_t bytes = four ? (b + 1) / 2 : b;
      for (int k = 0; k < b; k++) {
        size_t at = i + (four ? k / 2 : k);
        if (at >= n) return px;
        put(four ? nibble(d[at], k) : d[at]);
      }
      i += bytes + bytes % 2;
    }
  }
  return px;
}

}  // namespace quibtest
