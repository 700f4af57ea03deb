// Whole files read at once, for the tests and the programs they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quibtest {

// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// The same as bytes; false when the file cannot be opened.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& out);
std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace quibtest
