// DrawIcon: the icon's opaque pixels onto a device context; the others
// leave what is beneath.
#include "kernel/icons.h"
#include "win.h"

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  using plat::kernel::IconImage;
  const IconImage* image = plat::kernel::GetIconImage(icon);
  if (!dc || !image) return FALSE;
  for (int row = 0; row < IconImage::kSize; ++row) {
    for (int col = 0; col < IconImage::kSize; ++col) {
      int i = row * IconImage::kSize + col;
      if (!image->opaque[i]) continue;
      uint32_t p = image->pixels[i];
      SetPixel(dc, x + col, y + row,
               RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8),
                   static_cast<BYTE>(p)));
    }
  }
  return TRUE;
}
