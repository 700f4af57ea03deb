// The "DIB" driver on a fuzzed packed DIB in a global block: CreateDC
// refuses what does not fit its block, and whatever it takes is drawn into
// (shapes, lines, text, fills, copies in and out) without a byte written
// outside the block. Coordinates come from the input's last bytes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto in = quibfuzz::SplitDibInput(data, size, 48);
  if (!in) return 0;
  quibfuzz::Tail& p = in->params;
  quibfuzz::Platform platform;
  HGLOBAL block = quibfuzz::BlockOf(in->dib);
  FUZZ_CHECK(block);
  void* packed = GlobalLock(block);
  HDC dc = CreateDC("DIB", nullptr, nullptr, packed);
  if (dc) {
    // Coordinates around the picture, read in a fixed order.
    int q[40];
    for (int& v : q) v = static_cast<int8_t>(p.Byte()) * 2;
    int style = p.Range(0, 5), width = p.Range(0, 9);
    COLORREF color = RGB(p.Byte(), p.Byte(), p.Byte());
    DWORD pat = p.Byte() & 1 ? PATCOPY : DSTINVERT;
    HPEN pen = CreatePen(style, width, color);
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, color & 0xFF));
    HGDIOBJ old_pen = SelectObject(dc, HGDIOBJ(pen));
    HGDIOBJ old_brush = SelectObject(dc, HGDIOBJ(brush));
    Rectangle(dc, q[0], q[1], q[2], q[3]);
    Ellipse(dc, q[4], q[5], q[6], q[7]);
    MoveTo(dc, q[8], q[9]);
    LineTo(dc, q[10], q[11]);
    POINT pts[4] = {{static_cast<int16_t>(q[12]), static_cast<int16_t>(q[13])},
                    {static_cast<int16_t>(q[14]), static_cast<int16_t>(q[15])},
                    {static_cast<int16_t>(q[16]), static_cast<int16_t>(q[17])},
                    {static_cast<int16_t>(q[18]), static_cast<int16_t>(q[19])}};
    Polygon(dc, pts, 4);
    SetPixel(dc, q[20], q[21], color);
    GetPixel(dc, q[22], q[23]);
    PatBlt(dc, q[24], q[25], q[26], q[27], pat);
    TextOut(dc, q[28], q[29], "Quib \xC4\xD6\xDC", 8);
    RECT r{static_cast<int16_t>(q[30]), static_cast<int16_t>(q[31]),
           static_cast<int16_t>(q[32]), static_cast<int16_t>(q[33])};
    FillRect(dc, &r, brush);
    DrawText(dc, "Kennwort &\xE4ndern", -1, &r, DT_CENTER | DT_WORDBREAK);
    HDC screen = GetDC(HWND());
    BitBlt(screen, q[34], q[35], q[36], q[37], dc, q[38], q[39], SRCCOPY);
    BitBlt(dc, q[0], q[2], q[4], q[6], screen, q[8], q[10], SRCINVERT);
    StretchBlt(dc, q[1], q[3], q[5], q[7], screen, q[9], q[11], q[13], q[15],
               SRCCOPY);
    StretchBlt(screen, q[17], q[19], q[21], q[23], dc, q[25], q[27], q[29],
               q[31], SRCAND);
    ReleaseDC(HWND(), screen);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(HGDIOBJ(pen));
    DeleteObject(HGDIOBJ(brush));
    DeleteDC(dc);
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return 0;
}
