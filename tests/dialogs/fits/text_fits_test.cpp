// Every text of the module's dialogs (2000 to 2003) and message boxes lies
// inside its control, as laid out with the dialog font at the template's
// size; password fields hold 20 characters; labels and their fields line
// up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless.h"
#include "platform_test.h"
#include "win.h"

namespace {

using quibtest::PlatformTest;

// What one control's text needs beside the text itself, in pixels.
struct Need {
  int width = 0, height = 0;
};

std::string Text(HWND c) {
  char buf[512] = "";
  GetWindowText(c, buf, sizeof buf);
  return buf;
}

std::string Class(HWND c) {
  char buf[32] = "";
  GetClassName(c, buf, sizeof buf);
  return buf;
}

// The text as drawn: a single '&' marks a mnemonic and takes no room.
std::string Shown(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

struct Found {
  std::string where;  // "dialog N: control text"
  std::string what;
};

// Measures every control of `dlg` against its client area.
std::vector<Found> Measure(HWND dlg, const std::string& name) {
  std::vector<Found> bad;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string text = Text(c);
    std::string cls = Class(c);
    if (text.empty() || cls == "EDIT") continue;
    LONG style = GetWindowLong(c, GWL_STYLE);
    HFONT font = HFONT(static_cast<WORD>(SendMessage(c, WM_GETFONT, 0, 0)));
    HDC dc = GetDC(c);
    HGDIOBJ old = font ? SelectObject(dc, HGDIOBJ(font)) : HGDIOBJ();
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    RECT cr;
    GetClientRect(c, &cr);
    std::string shown = Shown(text);
    int w = LOWORD(GetTextExtent(dc, shown.c_str(), lstrlen(shown.c_str())));
    Need need{w, tm.tmHeight};
    std::string where = name + ": \"" + text + "\"";
    if (cls == "BUTTON") {
      switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
          // Inside the frame, its shadow and the focus dots.
          need.width += 2 * 4;
          need.height += 2 * 2;
          break;
        case BS_GROUPBOX:
          need.width += 8 + 2;
          break;
        default:
          // The 13-pixel box and the gap before the text.
          need.width += 13 + 4;
          break;
      }
    } else if (cls == "STATIC") {
      if ((style & SS_TYPEMASK) == SS_ICON) continue;
      RECT calc{0, 0, cr.right, 0};
      UINT fmt = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
      if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
      DrawText(dc, text.c_str(), -1, &calc, fmt);
      need = {calc.right - calc.left, calc.bottom - calc.top};
      // No word may be wider than the control: it would be cut, not wrapped.
      size_t start = 0;
      while (start < shown.size()) {
        size_t end = shown.find_first_of(" \n", start);
        if (end == std::string::npos) end = shown.size();
        int ww = LOWORD(GetTextExtent(dc, shown.c_str() + start,
                                      static_cast<int>(end - start)));
        if (ww > cr.right)
          bad.push_back({where, "word \"" + shown.substr(start, end - start) +
                                    "\" is " + std::to_string(ww) + " wide"});
        start = end + 1;
      }
    }
    if (need.width > cr.right || need.height > cr.bottom)
      bad.push_back({where, "needs " + std::to_string(need.width) + "x" +
                                std::to_string(need.height) + ", has " +
                                std::to_string(cr.right) + "x" +
                                std::to_string(cr.bottom)});
    if (old) SelectObject(dc, old);
    ReleaseDC(c, dc);
  }
  return bad;
}

// The baseline of a field's text and of the label at its height, in screen
// rows; and whether 20 password characters fit its text area.
std::vector<Found> LineUp(HWND dlg, const std::string& name) {
  std::vector<Found> bad;
  for (HWND e = GetWindow(dlg, GW_CHILD); e; e = GetWindow(e, GW_HWNDNEXT)) {
    if (Class(e) != "EDIT") continue;
    RECT er, fmt;
    GetWindowRect(e, &er);
    SendMessage(e, EM_GETRECT, 0, PtrToLParam(&fmt));
    POINT top{fmt.left, fmt.top};
    ClientToScreen(e, &top);
    HFONT font = HFONT(static_cast<WORD>(SendMessage(e, WM_GETFONT, 0, 0)));
    HDC dc = GetDC(e);
    HGDIOBJ old = font ? SelectObject(dc, HGDIOBJ(font)) : HGDIOBJ();
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    std::string where = name + ": field " + std::to_string(GetDlgCtrlID(e));
    if (GetWindowLong(e, GWL_STYLE) & ES_PASSWORD) {
      int w = LOWORD(GetTextExtent(dc, "********************", 20));
      if (w > fmt.right - fmt.left)
        bad.push_back({where, "20 characters need " + std::to_string(w) +
                                  ", the field has " +
                                  std::to_string(fmt.right - fmt.left)});
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(e, dc);
    for (HWND l = GetWindow(dlg, GW_CHILD); l; l = GetWindow(l, GW_HWNDNEXT)) {
      RECT lr;
      GetWindowRect(l, &lr);
      if (Class(l) != "STATIC" || lr.top != er.top || Text(l).empty()) continue;
      // Both in the dialog font: equal tops give equal baselines. The
      // field's text lies inside its border, one row below its top.
      int field = top.y, label = lr.top;
      if (field - label > 1)
        bad.push_back({where, "text " + std::to_string(field - label) +
                                  " rows below its label \"" + Text(l) + "\""});
    }
  }
  return bad;
}

std::vector<Found> g_found;
std::string g_name;

BOOL CALLBACK Probe(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  for (auto& f : Measure(dlg, g_name)) g_found.push_back(f);
  for (auto& f : LineUp(dlg, g_name)) g_found.push_back(f);
  EndDialog(dlg, 1);
  return TRUE;
}

class TextFits : public PlatformTest {
 protected:
  void Configure(plat::RuntimeOptions& options) override {
    options.limit_ms = 10000;
  }
  // A box waits for its first message: the loop must not end for want of
  // input.
  void SetUp() override {
    PlatformTest::SetUp();
    plat::headless::SetRunOut(plat::headless::RunOut::kRunToLimit);
  }
  void ExpectNone() {
    for (const Found& f : g_found) ADD_FAILURE() << f.where << ": " << f.what;
    g_found.clear();
  }
};

TEST_F(TextFits, EveryControlOfTheModulesDialogs) {
  for (int id : {2000, 2001, 2002, 2003}) {
    g_name = "dialog " + std::to_string(id);
    EXPECT_EQ(DialogBox(HINSTANCE(1), MAKEINTRESOURCE(id), HWND(), Probe), 1)
        << g_name;
  }
  ExpectNone();
}

// A message filter sees the box's loop: the box is measured there.
LRESULT CALLBACK BoxFilter(int code, WPARAM, LPARAM lParam) {
  MSG* m = static_cast<MSG*>(LParamToPtr(lParam));
  if (code == MSGF_DIALOGBOX && m) {
    HWND box = GetActiveWindow();
    if (box) {
      for (auto& f : Measure(box, g_name)) g_found.push_back(f);
      PostMessage(box, WM_COMMAND, IDOK, 0);
    }
  }
  return 0;
}

TEST_F(TextFits, EveryTextOfTheModulesMessageBoxes) {
  char text[256];
  struct Box {
    int string_id;  // 0: `literal`
    const char* literal;
    const char* caption;
    UINT type;
  };
  const Box boxes[] = {
      {1004, nullptr, "Kennwortänderung", MB_OK | MB_ICONHAND},
      {1006, nullptr, "Kennwortänderung", MB_OK | MB_ICONHAND},
      {1008, nullptr, "Quib", MB_OK},
      {0, "DDBtoDIB: Fehler in GetDIBits bei Datenübertragung!", "Warnung",
       MB_TASKMODAL | MB_ICONWARNING},
      {0, "Fehler 1", "Warnung", MB_TASKMODAL | MB_ICONWARNING},
  };
  // A timer's messages reach the box's loop, and the filter with them.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = HINSTANCE(1);
  wc.lpszClassName = "FitsTicker";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND ticker = CreateWindow("FitsTicker", "", WS_POPUP, 0, 0, 1, 1, HWND(),
                             HMENU(), HINSTANCE(1), nullptr);
  ASSERT_TRUE(ticker);
  SetTimer(ticker, 1, 55, nullptr);
  SetWindowsHook(WH_MSGFILTER, BoxFilter);
  for (const Box& b : boxes) {
    const char* t = b.literal;
    if (b.string_id) {
      ASSERT_GT(LoadString(HINSTANCE(1), b.string_id, text, sizeof text), 0);
      t = text;
    }
    g_name = std::string("box \"") + t + "\"";
    EXPECT_EQ(MessageBox(HWND(), t, b.caption, b.type), IDOK) << g_name;
  }
  UnhookWindowsHook(WH_MSGFILTER, BoxFilter);
  DestroyWindow(ticker);
  ExpectNone();
}

}  // namespace
