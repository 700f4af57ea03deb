// The help engine: WinHelp shows one topic of a help text that the module
// keeps among its resources, in a small viewer window owned by the caller.
//
// A help file "NAME.EXT" names the resource NAME of type "HELPTEXT" in the
// caller's module; no file of the host is ever opened. The help text is
// UTF-8 and reads:
//
//   ; a comment line
//   @9000 Title of the topic
//   Text of the topic, one paragraph a line, blank lines between them.
//
// The viewer shows the topic without taking the activation, so the keys
// keep going to the dialog that asked for help.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1252.h"
#include "core/trace.h"
#include "core/words.h"
#include "kernel/resources.h"
#include "win.h"

namespace {

constexpr char kViewerClass[] = "QuibHelpViewer";
constexpr char kHelpType[] = "HELPTEXT";
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxHelpBytes = 1u << 20;
constexpr int kMargin = 8;
constexpr int kViewerWidth = 380;
constexpr int kViewerHeight = 320;
constexpr int kMinViewerWidth = 280;

struct Topic {
  std::string title;  // code page 1252
  std::string text;   // code page 1252, '\n' between lines
};

// The open viewer, if any, and what it shows.
struct ViewerState {
  HWND hwnd;
  Topic topic;
};
ViewerState g_viewer;

bool IsViewer(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return false;
  char name[sizeof(kViewerClass) + 1] = {};
  GetClassName(hwnd, name, sizeof(name));
  return std::string_view(name) == kViewerClass;
}

// The resource name a help file stands for: its base name without the
// extension, in capitals. Empty when the name is not one we can use.
std::string ResourceNameOf(LPCSTR file) {
  if (file == nullptr || IS_INTRESOURCE(file)) return {};
  std::string_view path(file);
  size_t slash = path.find_last_of("\\/:");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  size_t dot = path.find('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  if (path.empty() || path.size() > kMaxNameLength) return {};
  std::string name;
  for (char c : path) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '_' && c != '-') return {};
    name += static_cast<char>(std::toupper(u));
  }
  return name;
}

HINSTANCE InstanceOf(HWND owner) {
  if (owner) {
    HINSTANCE inst(GetWindowWord(owner, GWW_HINSTANCE));
    if (inst) return inst;
  }
  return plat::kernel::ModuleInstance();
}

// The help text of a resource, UTF-8 as written.
bool LoadHelpText(HINSTANCE inst, const std::string& name, std::string& out) {
  HRSRC res = FindResource(inst, name.c_str(), kHelpType);
  if (!res) return false;
  DWORD size = SizeofResource(inst, res);
  HGLOBAL mem = LoadResource(inst, res);
  if (!mem) return false;
  const char* data = static_cast<const char*>(LockResource(mem));
  bool ok = data != nullptr && size <= kMaxHelpBytes;
  if (ok) out.assign(data, size);
  if (data) GlobalUnlock(mem);
  FreeResource(mem);
  return ok;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "@NUMBER TITLE": the context number and the title; false for other lines.
bool ParseTopicLine(std::string_view line, unsigned long& context,
                    std::string_view& title) {
  if (line.empty() || line[0] != '@') return false;
  size_t i = std::min(line.find_first_not_of("0123456789", 1), line.size());
  uint64_t n = 0;
  if (!plat::ParseUnsigned(line.substr(1, i - 1), 10, n) || n > 0xFFFFFFFFul)
    return false;
  if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  context = n;
  title = line.substr(i);
  return true;
}

// Finds a topic: by its context number, or the first topic of the text
// when `first` is set.
bool FindTopic(std::string_view utf8, DWORD context, bool first, Topic& out) {
  std::vector<std::string_view> lines = SplitLines(utf8);
  for (size_t i = 0; i < lines.size(); ++i) {
    unsigned long number = 0;
    std::string_view title;
    if (!ParseTopicLine(lines[i], number, title)) continue;
    if (!first && number != context) continue;
    std::vector<std::string_view> body;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      unsigned long ignored = 0;
      std::string_view ignoredTitle;
      if (ParseTopicLine(lines[j], ignored, ignoredTitle)) break;
      if (!lines[j].empty() && lines[j][0] == ';') continue;
      body.push_back(lines[j]);
    }
    while (!body.empty() && body.front().empty()) body.erase(body.begin());
    while (!body.empty() && body.back().empty()) body.pop_back();
    std::string text;
    for (size_t k = 0; k < body.size(); ++k) {
      if (k) text += '\n';
      text += body[k];
    }
    out.title = plat::cp1252::FromUtf8(title);
    out.text = plat::cp1252::FromUtf8(text);
    return true;
  }
  return false;
}

HGDIOBJ SelectTextFont(HDC dc) {
  return SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
}

LRESULT ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        InflateRect(&rc, -kMargin, -kMargin);
        HGDIOBJ old = SelectTextFont(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::string& text =
            hwnd == g_viewer.hwnd ? g_viewer.topic.text : std::string();
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc,
                 DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        DestroyWindow(hwnd);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (hwnd == g_viewer.hwnd) g_viewer = ViewerState{};
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string CaptionOf(const Topic& topic) {
  return topic.title.empty() ? std::string("Hilfe") : "Hilfe: " + topic.title;
}

// The height the topic text takes at a width; 0 when unknown.
int TextHeight(HWND hwnd, int width) {
  HDC dc = GetDC(hwnd);
  if (!dc) return 0;
  RECT need;
  SetRect(&need, 0, 0, width, 0);
  HGDIOBJ old = SelectTextFont(dc);
  const std::string& text = g_viewer.topic.text;
  int h = DrawText(dc, text.c_str(), static_cast<int>(text.size()), &need,
                   DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return h > 0 ? h : 0;
}

// Places the viewer beside its owner, inside the screen, tall enough for
// the text where the screen allows.
void PlaceViewer(HWND hwnd, HWND owner) {
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  RECT win, client;
  GetWindowRect(hwnd, &win);
  GetClientRect(hwnd, &client);
  int frameW = (win.right - win.left) - (client.right - client.left);
  int frameH = (win.bottom - win.top) - (client.bottom - client.top);
  // Narrower than usual where that keeps the owner in sight, as long as
  // the text still fits on the screen.
  int width = kViewerWidth < screenW ? kViewerWidth : screenW;
  int height = TextHeight(hwnd, width - frameW - 2 * kMargin);
  if (owner && IsWindow(owner)) {
    RECT o;
    GetWindowRect(owner, &o);
    int room = o.left - 4;
    if (screenW - o.right - 4 > room) room = screenW - o.right - 4;
    if (room >= kMinViewerWidth && room < width) {
      int h = TextHeight(hwnd, room - frameW - 2 * kMargin);
      if (h > 0 && h + 2 * kMargin + frameH <= screenH) {
        width = room;
        height = h;
      }
    }
  }
  height = height > 0 ? height + 2 * kMargin + frameH : kViewerHeight;
  if (height > screenH) height = screenH;

  // Beside the owner where there is room; else at the screen edge where it
  // hides the least of the owner.
  int x = screenW - width;
  int y = 0;
  if (owner && IsWindow(owner)) {
    RECT o;
    GetWindowRect(owner, &o);
    const int candidates[] = {o.right + 4, o.left - 4 - width, 0,
                              screenW - width};
    int best = -1;
    for (int c : candidates) {
      if (c < 0 || c + width > screenW) continue;
      int left = c > o.left ? c : o.left;
      int right = c + width < o.right ? c + width : o.right;
      int overlap = right > left ? right - left : 0;
      if (best < 0 || overlap < best) {
        best = overlap;
        x = c;
      }
      if (overlap == 0) break;
    }
    y = o.top;
  }
  if (y + height > screenH) y = screenH - height;
  if (y < 0) y = 0;
  if (x < 0) x = 0;
  MoveWindow(hwnd, x, y, width, height, FALSE);
}

BOOL ShowTopic(HWND owner, HINSTANCE inst, Topic topic) {
  if (IsViewer(g_viewer.hwnd) && GetWindow(g_viewer.hwnd, GW_OWNER) != owner)
    DestroyWindow(g_viewer.hwnd);
  if (!IsViewer(g_viewer.hwnd)) g_viewer = ViewerState{};

  std::string caption = CaptionOf(topic);
  g_viewer.topic = std::move(topic);
  if (g_viewer.hwnd) {
    SetWindowText(g_viewer.hwnd, caption.c_str());
    PlaceViewer(g_viewer.hwnd, owner);
    InvalidateRect(g_viewer.hwnd, nullptr, TRUE);
    return TRUE;
  }

  WNDCLASS wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kViewerClass;
  RegisterClass(&wc); /* already there after the first viewer */

  HWND hwnd = CreateWindowEx(
      0, kViewerClass, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
      0, kViewerWidth, kViewerHeight, owner, HMENU(), inst, nullptr);
  if (!hwnd) {
    g_viewer = ViewerState{};
    return FALSE;
  }
  g_viewer.hwnd = hwnd;
  PlaceViewer(hwnd, owner);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd);
  return TRUE;
}

BOOL OpenHelp(HWND owner, LPCSTR file, DWORD context, bool first) {
  if (owner && !IsWindow(owner)) return FALSE;
  std::string name = ResourceNameOf(file);
  if (name.empty()) return FALSE;
  HINSTANCE inst = InstanceOf(owner);
  std::string utf8;
  if (!LoadHelpText(inst, name, utf8)) return FALSE;
  Topic topic;
  if (!FindTopic(utf8, context, first, topic)) return FALSE;
  return ShowTopic(owner, inst, std::move(topic));
}

BOOL QuitHelp() {
  if (IsViewer(g_viewer.hwnd)) DestroyWindow(g_viewer.hwnd);
  g_viewer = ViewerState{};
  return TRUE;
}

std::string CommandName(UINT command) {
  switch (command) {
    case HELP_CONTEXT:
      return "HELP_CONTEXT";
    case HELP_QUIT:
      return "HELP_QUIT";
    case HELP_INDEX:
      return "HELP_INDEX";
    case HELP_HELPONHELP:
      return "HELP_HELPONHELP";
  }
  char hex[16];
  std::snprintf(hex, sizeof(hex), "0x%04X", static_cast<unsigned>(command));
  return hex;
}

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data) {
  BOOL result = FALSE;
  switch (command) {
    case HELP_CONTEXT:
      result = OpenHelp(owner, file, data, false);
      break;
    case HELP_INDEX:
      result = OpenHelp(owner, file, 0, true);
      break;
    case HELP_QUIT:
      result = QuitHelp();
      break;
    default: /* no help on help, and no other commands */
      break;
  }
  plat::trace::Line("help")
      .Raw("command", CommandName(command))
      .Num("data", static_cast<long long>(data))
      .Num("result", result);
  return result;
}
