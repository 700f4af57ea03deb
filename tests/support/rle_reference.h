// A run-length decoder of the plainest kind, for checking the real ones.
#pragma once

#include <cstddef>
#include <vector>

#include "win.h"

namespace quibtest {

// The indices of BI_RLE8 (four false) or BI_RLE4 data, w x h, row 0 first.
// Decodes one pixel at a time through one function that drops what lies
// outside the picture; pixels never set are 0. Decoding stops at an end of
// bitmap, at the first row past the picture and where the data ends.
std::vector<BYTE> ReferenceDecode(const BYTE* d, size_t n, long w, long h,
                                  bool four);

}  // namespace quibtest
