// Dialog templates through the dialog manager: the input is the bytes of a
// dialog resource, run with DialogBox while scripted keys move the focus,
// type, press buttons and close it, then made modeless with CreateDialog
// and destroyed. Whatever the template, the dialog ends, and its windows,
// font and state are gone with it.
#include <cstring>
#include <vector>

#include "backend/headless.h"
#include "fuzz_support.h"
#include "user/dialog_internal.h"

namespace {

constexpr size_t kMaxInput = 16 * 1024;

void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, static_cast<uint16_t>(x));
  Put16(v, static_cast<uint16_t>(x >> 16));
}

// One entry of a compiled resource image: its header (sizes, type and name
// as numbers, the fixed fields) and its data, padded to 4 bytes.
void PutEntry(std::vector<uint8_t>& image, uint16_t type, uint16_t name,
              const uint8_t* data, size_t size) {
  Put32(image, static_cast<uint32_t>(size));
  Put32(image, 32);
  Put16(image, 0xFFFF);
  Put16(image, type);
  Put16(image, 0xFFFF);
  Put16(image, name);
  Put32(image, 0);       // data version
  Put16(image, 0x1030);  // memory flags
  Put16(image, 0x0409);  // language
  Put32(image, 0);       // version
  Put32(image, 0);       // characteristics
  image.insert(image.end(), data, data + size);
  while (image.size() % 4) image.push_back(0);
}

BOOL CALLBACK FuzzDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dlg, wParam);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::vector<uint8_t> image;
  PutEntry(image, 0, 0, nullptr, 0);  // the image's empty first entry
  PutEntry(image, 5, 1, data, size);  // RT_DIALOG 1
  plat::RuntimeOptions options = quibfuzz::Platform::Options();
  options.resources = image;
  quibfuzz::Platform platform(options);
  plat::headless::Feed(
      "key TAB\ntype a1\nkey shift+TAB\nkey SPACE\nkey DOWN\nkey alt+F4\n"
      "key RETURN\nkey ESCAPE\n");
  DialogBox(HINSTANCE(1), MAKEINTRESOURCE(1), HWND(), FuzzDlgProc);
  HWND modeless =
      CreateDialog(HINSTANCE(1), MAKEINTRESOURCE(1), HWND(), FuzzDlgProc);
  if (modeless) DestroyWindow(modeless);
  // No dialog state outlives its window.
  for (uint16_t h = 1; h < 512; ++h)
    if (!IsWindow(HWND(h))) FUZZ_CHECK(!plat::dialogs::IsDialogWindow(HWND(h)));
  return 0;
}
