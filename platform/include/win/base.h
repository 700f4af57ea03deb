// Types of the 16-bit platform: integer widths, strict 16-bit handles, the
// calling-convention words and the structs shared by several parts of the API.
#ifndef QUIB_WIN_BASE_H
#define QUIB_WIN_BASE_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

/* Calling conventions and pointer sizes mean nothing on the host. */
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT
#define _export
#define CONST const

#ifndef NULL
#define NULL nullptr
#endif
#define TRUE 1
#define FALSE 0

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;  /* 16 bits, as on the platform */
typedef int16_t BOOL;   /* 16 bits, as on the platform */
typedef int32_t LONG;
typedef uint16_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef uint16_t ATOM;
typedef DWORD COLORREF;
typedef int HFILE; /* a DOS file handle number; HFILE_ERROR is -1 */

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef int* LPINT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef LONG* LPLONG;

/* A far pointer kept in a 32-bit field of a published struct (BITMAP). */
typedef DWORD FARPTR32;

namespace win_detail {

struct GdiObjTag;
template <class Tag>
inline constexpr bool kIsGdiObject = false;

// A 16-bit handle of one kind. Handles of different kinds do not mix, as
// with the platform's strict mode; every GDI object converts to HGDIOBJ and
// back only by an explicit cast.
template <class Tag>
struct Handle {
  uint16_t value = 0;

  constexpr Handle() = default;
  constexpr Handle(std::nullptr_t) {}
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  constexpr explicit Handle(I v) : value(static_cast<uint16_t>(v)) {}

  template <class Other, std::enable_if_t<std::is_same_v<Tag, GdiObjTag> &&
                                              kIsGdiObject<Other>,
                                          int> = 0>
  constexpr Handle(Handle<Other> o) : value(o.value) {}
  template <class Other, std::enable_if_t<kIsGdiObject<Tag> &&
                                              std::is_same_v<Other, GdiObjTag>,
                                          int> = 0>
  constexpr explicit Handle(Handle<Other> o) : value(o.value) {}

  constexpr explicit operator bool() const { return value != 0; }
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  constexpr explicit operator I() const {
    return static_cast<I>(value);
  }
  friend constexpr bool operator==(Handle a, Handle b) {
    return a.value == b.value;
  }
  friend constexpr bool operator!=(Handle a, Handle b) {
    return a.value != b.value;
  }
  friend constexpr bool operator==(Handle a, std::nullptr_t) {
    return a.value == 0;
  }
  friend constexpr bool operator!=(Handle a, std::nullptr_t) {
    return a.value != 0;
  }
  friend constexpr bool operator<(Handle a, Handle b) {
    return a.value < b.value;
  }
};

struct WndTag;
struct DcTag;
struct PenTag;
struct BrushTag;
struct BitmapTag;
struct PaletteTag;
struct FontTag;
struct GlobalTag;
struct LocalTag;
struct InstanceTag;
struct RsrcTag;
struct IconTag;
struct CursorTag;
struct MenuTag;
struct TaskTag;

template <>
inline constexpr bool kIsGdiObject<PenTag> = true;
template <>
inline constexpr bool kIsGdiObject<BrushTag> = true;
template <>
inline constexpr bool kIsGdiObject<BitmapTag> = true;
template <>
inline constexpr bool kIsGdiObject<PaletteTag> = true;
template <>
inline constexpr bool kIsGdiObject<FontTag> = true;

}  // namespace win_detail

typedef win_detail::Handle<win_detail::WndTag> HWND;
typedef win_detail::Handle<win_detail::DcTag> HDC;
typedef win_detail::Handle<win_detail::GdiObjTag> HGDIOBJ;
typedef win_detail::Handle<win_detail::PenTag> HPEN;
typedef win_detail::Handle<win_detail::BrushTag> HBRUSH;
typedef win_detail::Handle<win_detail::BitmapTag> HBITMAP;
typedef win_detail::Handle<win_detail::PaletteTag> HPALETTE;
typedef win_detail::Handle<win_detail::FontTag> HFONT;
typedef win_detail::Handle<win_detail::GlobalTag> HGLOBAL;
typedef win_detail::Handle<win_detail::LocalTag> HLOCAL;
typedef win_detail::Handle<win_detail::InstanceTag> HINSTANCE;
typedef HINSTANCE HMODULE; /* one module, one instance: the same handle */
typedef win_detail::Handle<win_detail::RsrcTag> HRSRC;
typedef win_detail::Handle<win_detail::IconTag> HICON;
typedef win_detail::Handle<win_detail::CursorTag> HCURSOR;
typedef win_detail::Handle<win_detail::MenuTag> HMENU;
typedef win_detail::Handle<win_detail::TaskTag> HTASK;
typedef HGLOBAL HANDLE;

/* Procedure types. A procedure instance is the procedure itself. FARPROC is
   the generic procedure address that every procedure is cast to and from. */
typedef void (*FARPROC)(void);
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);
typedef LRESULT (*HOOKPROC)(int, WPARAM, LPARAM);

/* ---- words and longs ---- */
constexpr WORD LOWORD(DWORD l) { return static_cast<WORD>(l & 0xFFFF); }
constexpr WORD HIWORD(DWORD l) { return static_cast<WORD>((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>((w >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  return static_cast<LONG>(static_cast<DWORD>(lo) |
                           (static_cast<DWORD>(hi) << 16));
}
template <class Tag>
constexpr LONG MAKELONG(WORD lo, win_detail::Handle<Tag> hi) {
  return MAKELONG(lo, hi.value);
}
template <class Tag>
constexpr LONG MAKELONG(win_detail::Handle<Tag> lo, WORD hi) {
  return MAKELONG(lo.value, hi);
}
#define MAKELPARAM(lo, hi) MAKELONG(lo, hi)
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) {
  return static_cast<WORD>(lo | (hi << 8));
}

/* Resource names: a number in the low word of a pointer, as on the platform. */
#define MAKEINTRESOURCE(i) \
  (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

/* ---- geometry (16-bit signed fields, as published) ---- */
typedef struct tagPOINT {
  int16_t x;
  int16_t y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
  int16_t cx;
  int16_t cy;
} SIZE;

typedef struct tagRECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
} RECT, *LPRECT;

typedef const RECT* LPCRECT;

/* MAKEPOINT of the platform: an lParam or a DWORD position to a POINT. */
inline POINT MAKEPOINT(DWORD l) {
  POINT p;
  p.x = static_cast<int16_t>(LOWORD(l));
  p.y = static_cast<int16_t>(HIWORD(l));
  return p;
}

/* ---- the message record ---- */
#pragma pack(push, 2)
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;
#pragma pack(pop)

static_assert(sizeof(POINT) == 4 && sizeof(RECT) == 8, "16-bit geometry");
static_assert(sizeof(MSG) == 18, "the platform's MSG layout");

#endif
