#include "dialog_support.h"

#include <cstdio>
#include <cstring>

#include "backend/headless.h"
#include "core/screen.h"
#include "kernel/resources.h"

namespace dlgtest {
namespace {

DialogTest* g_test = nullptr;

// The steps run from the timer of a hidden window, whichever modal loop is
// running: once the script fed so far has run, the step's check runs and
// the next step's input is fed.
std::vector<Step> g_steps;
size_t g_next = 0;
HWND g_driver;

void FeedNext() {
  if (g_next >= g_steps.size()) return;
  std::string error;
  bool ok = plat::headless::Feed(g_steps[g_next].script, &error);
  EXPECT_TRUE(ok) << error;
}

LRESULT DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    if (g_next < g_steps.size() && plat::headless::ScriptDone()) {
      // The next input goes in first: it runs only when the module is idle
      // again, after this check, or inside a modal loop the check opens.
      size_t i = g_next++;
      FeedNext();
      if (g_steps[i].check) g_steps[i].check();
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_test) return FALSE;
  Record& r = g_test->record_;
  switch (msg) {
    case WM_INITDIALOG:
      r.dlg = dlg;
      ++r.init_calls;
      return g_test->on_init_ ? g_test->on_init_(dlg) : TRUE;
    case WM_COMMAND: {
      WORD code = HIWORD(static_cast<DWORD>(lParam));
      r.commands.emplace_back(wParam, code);
      r.senders.push_back(HWND(LOWORD(static_cast<DWORD>(lParam))));
      if (g_test->on_command_ && g_test->on_command_(wParam, code)) return TRUE;
      if ((wParam == IDOK || wParam == IDCANCEL) && code == BN_CLICKED)
        EndDialog(dlg, wParam);
      return TRUE;
    }
    default:
      if (msg >= WM_USER) r.user_messages.push_back(msg);
      return FALSE;
  }
}

}  // namespace

void DialogTest::Configure(plat::RuntimeOptions& options) {
  options.limit_ms = 120000;  // a test that forgets to end stops here
}

void DialogTest::SetUp() {
  PlatformTest::SetUp();
  g_test = this;
  plat::headless::SetRunOut(plat::headless::RunOut::kRunToLimit);
}

void DialogTest::TearDown() {
  if (g_driver) DestroyWindow(g_driver);
  g_driver = HWND();
  g_steps.clear();
  g_next = 0;
  g_test = nullptr;
  PlatformTest::TearDown();
}

HINSTANCE DialogTest::Inst() const { return plat::kernel::ModuleInstance(); }

void DialogTest::Drive(std::vector<Step> steps,
                       const std::function<void()>& body) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DriverProc;
  wc.hInstance = Inst();
  wc.lpszClassName = "DialogTestDriver";
  RegisterClass(&wc);
  if (!g_driver) {
    g_driver = CreateWindow("DialogTestDriver", "", WS_POPUP, 0, 0, 1, 1,
                            HWND(), HMENU(), Inst(), nullptr);
    ASSERT_TRUE(g_driver);
    SetTimer(g_driver, 1, 10, nullptr);
  }
  g_steps = std::move(steps);
  g_next = 0;
  FeedNext();
  body();
  // The last step's input may end the loop before its check could run;
  // then it must have none.
  bool all_ran = g_next == g_steps.size() ||
                 (g_next + 1 == g_steps.size() && !g_steps[g_next].check);
  EXPECT_TRUE(all_ran) << "steps run: " << g_next << " of " << g_steps.size();
  EXPECT_FALSE(plat::headless::LimitReached());
}

int DialogTest::Run(int id, std::vector<Step> steps, HWND owner) {
  int result = -2;
  Drive(std::move(steps), [&] {
    result = DialogBox(Inst(), MAKEINTRESOURCE(id), owner, RecordingProc);
  });
  return result;
}

int DialogTest::FocusId() const {
  HWND f = GetFocus();
  return f ? GetDlgCtrlID(f) : 0;
}

RECT DialogTest::RectInDialog(HWND control) const {
  RECT r;
  GetWindowRect(control, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(record_.dlg, &tl);
  ScreenToClient(record_.dlg, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

std::string DialogTest::Text(int id) const {
  char buf[256] = "";
  GetDlgItemText(record_.dlg, id, buf, sizeof buf);
  return buf;
}

bool DialogTest::Saw(WORD id, WORD code) const {
  for (const auto& [i, c] : record_.commands)
    if (i == id && c == code) return true;
  return false;
}

Picture Grab(const RECT& r) {
  Picture p;
  const plat::Screen& s = plat::TheScreen();
  int l = std::max<int>(0, r.left), t = std::max<int>(0, r.top);
  int rr = std::min<int>(s.Width(), r.right),
      b = std::min<int>(s.Height(), r.bottom);
  if (rr <= l || b <= t) return p;
  p.width = rr - l;
  p.height = b - t;
  for (int y = t; y < b; ++y)
    for (int x = l; x < rr; ++x) p.pixels.push_back(s.Row(y)[x] & 0xFFFFFF);
  return p;
}

bool WriteBmp(const std::string& path, const Picture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  int row = (p.width * 3 + 3) & ~3;
  uint32_t image = static_cast<uint32_t>(row) * p.height;
  uint8_t h[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(2, 54 + image);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(p.width));
  put32(22, static_cast<uint32_t>(p.height));
  h[26] = 1;
  h[28] = 24;
  put32(34, image);
  std::fwrite(h, 1, sizeof h, f);
  std::vector<uint8_t> line(row, 0);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
      line[x * 3] = c & 0xFF;
      line[x * 3 + 1] = (c >> 8) & 0xFF;
      line[x * 3 + 2] = (c >> 16) & 0xFF;
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0;
}

bool ReadBmp(const std::string& path, Picture* p) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t h[54];
  bool ok = std::fread(h, 1, sizeof h, f) == sizeof h && h[0] == 'B' &&
            h[1] == 'M' && h[28] == 24;
  auto get32 = [&](int at) {
    return static_cast<uint32_t>(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) |
                                 (h[at + 3] << 24));
  };
  if (ok) {
    p->width = static_cast<int>(get32(18));
    p->height = static_cast<int>(get32(22));
    ok = p->width > 0 && p->height > 0 && p->width < 4096 && p->height < 4096;
  }
  if (ok) {
    std::fseek(f, static_cast<long>(get32(10)), SEEK_SET);
    int row = (p->width * 3 + 3) & ~3;
    std::vector<uint8_t> line(row);
    p->pixels.assign(static_cast<size_t>(p->width) * p->height, 0);
    for (int y = p->height - 1; ok && y >= 0; --y) {
      ok = std::fread(line.data(), 1, line.size(), f) == line.size();
      for (int x = 0; ok && x < p->width; ++x)
        p->pixels[static_cast<size_t>(y) * p->width + x] =
            line[x * 3] | (line[x * 3 + 1] << 8) | (line[x * 3 + 2] << 16);
    }
  }
  std::fclose(f);
  return ok;
}

double Difference(const Picture& a, const Picture& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
  size_t bad = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      int ca = (a.pixels[i] >> shift) & 0xFF,
          cb = (b.pixels[i] >> shift) & 0xFF;
      if (std::abs(ca - cb) > tolerance) {
        ++bad;
        break;
      }
    }
  }
  return static_cast<double>(bad) / a.pixels.size();
}

}  // namespace dlgtest
