// The PNG writer of the png command and of show's snapshot: 24-bit DIB rows
// (bottom row first, blue-green-red) written top down as 8-bit RGB.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quibdib/quibdib.h"

std::string HostFileName(LPCSTR lpszFile);

BOOL WritePNGRows(LPCSTR lpszFile, LONG lWidth, LONG lHeight,
                  const BYTE FAR* lpBits, DWORD dwStride) {
  std::FILE* file = std::fopen(HostFileName(lpszFile).c_str(), "wb");
  if (!file) return FALSE;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(lWidth) * 3);
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(lWidth),
                 static_cast<png_uint_32>(lHeight), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (LONG y = lHeight - 1; y >= 0; --y) {
      const BYTE* src = lpBits + static_cast<size_t>(y) * dwStride;
      for (LONG x = 0; x < lWidth; ++x) {
        row[x * 3] = src[x * 3 + 2];
        row[x * 3 + 1] = src[x * 3 + 1];
        row[x * 3 + 2] = src[x * 3];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  return ok ? TRUE : FALSE;
}
