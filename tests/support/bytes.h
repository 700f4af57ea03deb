// Little-endian fields of the files and blocks the tests build and read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quibtest {

uint16_t Le16(const uint8_t* p);
uint32_t Le32(const uint8_t* p);
// The field at `at` of `s`; 0 when it does not lie wholly within.
uint32_t Le16(std::string_view s, size_t at);
uint32_t Le32(std::string_view s, size_t at);

// Appended at the end.
void PutLe16(std::vector<uint8_t>& v, uint32_t x);
void PutLe32(std::vector<uint8_t>& v, uint32_t x);
void PutLe16(std::string& s, uint32_t x);
void PutLe32(std::string& s, uint32_t x);
// Written over the bytes at `at`, which are there.
void PutLe16(std::vector<uint8_t>& v, size_t at, uint32_t x);
void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x);

}  // namespace quibtest
