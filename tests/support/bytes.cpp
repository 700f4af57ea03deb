#include "bytes.h"

namespace quibtest {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t Le32(const uint8_t* p) {
  return Le16(p) | uint32_t(Le16(p + 2)) << 16;
}

uint32_t Le16(std::string_view s, size_t at) {
  if (at > s.size() || s.size() - at < 2) return 0;
  return Le16(reinterpret_cast<const uint8_t*>(s.data() + at));
}

uint32_t Le32(std::string_view s, size_t at) {
  if (at > s.size() || s.size() - at < 4) return 0;
  return Le32(reinterpret_cast<const uint8_t*>(s.data() + at));
}

void PutLe16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  PutLe16(v, x & 0xFFFF);
  PutLe16(v, x >> 16);
}

void PutLe16(std::string& s, uint32_t x) {
  s += char(x & 0xFF);
  s += char(x >> 8 & 0xFF);
}

void PutLe32(std::string& s, uint32_t x) {
  PutLe16(s, x & 0xFFFF);
  PutLe16(s, x >> 16);
}

void PutLe16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}

void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  PutLe16(v, at, x & 0xFFFF);
  PutLe16(v, at + 2, x >> 16);
}

}  // namespace quibtest
