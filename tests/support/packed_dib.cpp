#include "packed_dib.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quibtest {

uint32_t PixelAt(const uint8_t* row, int64_t x, int bits) {
  switch (bits) {
    case 1:
      return row[x / 8] >> (7 - x % 8) & 1;
    case 4:
      return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8:
      return row[x];
    case 24:
      return uint32_t(row[3 * x]) | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
  }
  return 0;
}

void SetPixelAt(uint8_t* row, int64_t x, int bits, uint32_t v) {
  switch (bits) {
    case 1:
      row[x / 8] =
          uint8_t((row[x / 8] & ~(0x80 >> x % 8)) | (v & 1) << (7 - x % 8));
      return;
    case 4:
      row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | (v & 15)
                                 : (row[x / 2] & 0x0F) | (v & 15) << 4);
      return;
    case 8:
      row[x] = uint8_t(v);
      return;
    case 24:
      row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8),
              row[3 * x + 2] = uint8_t(v >> 16);
      return;
  }
}

HGLOBAL PackDib(const BITMAPINFOHEADER& bi, std::span<const RGBQUAD> table,
                std::span<const uint8_t> bits, size_t size) {
  std::vector<uint8_t> bytes(40 + 4 * table.size() + bits.size());
  std::memcpy(bytes.data(), &bi, 40);
  if (!table.empty()) std::memcpy(&bytes[40], table.data(), 4 * table.size());
  if (!bits.empty())
    std::memcpy(&bytes[40 + 4 * table.size()], bits.data(), bits.size());
  if (size == 0) size = bytes.size();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
  if (!h) return h;
  std::memcpy(GlobalLock(h), bytes.data(), std::min(size, bytes.size()));
  GlobalUnlock(h);
  return h;
}

std::vector<uint8_t> Bytes(HGLOBAL h) {
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(h));
  std::vector<uint8_t> v(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return v;
}

}  // namespace quibtest
