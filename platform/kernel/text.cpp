// Text in the Windows ANSI set: lengths, copies, comparisons, case and
// wsprintf.
//
// lstrcmp and lstrcmpi order by code value (lstrcmpi by the upper-case
// bytes); what callers rely on is equality, which is exact.
#include "kernel/text.h"

#include <cstring>
#include <string>

#include "win.h"

namespace plat::kernel {

// Upper case for one byte. Most accented pairs sit 0x20 apart like a-z, so 0xE4 becomes 0xC4; 0xF7
// and 0xFF are kept out of that range because subtracting 0x20 would give 0xD7 and 0xDF, which are
// not their capitals. Bytes without a pair come back unchanged.
uint8_t AnsiToUpper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return static_cast<uint8_t>(c - 0x20);
  switch (c) {
    case 0x9A:
      return 0x8A;  // s caron
    case 0x9C:
      return 0x8C;  // oe
    case 0x9E:
      return 0x8E;  // z caron
    case 0xFF:
      return 0x9F;  // y diaeresis
    default:
      return c;
  }
}

// The inverse of AnsiToUpper over the same pairs; a pair added to one must be added to the other.
uint8_t AnsiToLower(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return static_cast<uint8_t>(c + 0x20);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

// Compares the common length first, then lets the shorter text sort first: "ab" against "ABC"
// gives -1. Bytes are widened as unsigned, so accented letters sort after ASCII.
int AnsiCompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = AnsiToUpper(static_cast<uint8_t>(a[i]));
    int y = AnsiToUpper(static_cast<uint8_t>(b[i]));
    if (x != y) return x - y;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// wsprintf writes at most this many bytes, the NUL included, as the
// platform's does: a format can never run past a buffer of this size.
constexpr size_t kMaxOutput = 1024;

// One parsed conversion. A precision of -1 means none was given, which differs from 0: "%.0s"
// prints nothing.
struct FormatField {
  bool left = false, zero = false, alt = false, is_long = false;
  int width = 0;
  int precision = -1;
};

// Appends body to out, filled up to the width. A body that is already wide enough goes in whole,
// never cut, and left alignment wins over zero fill.
void Pad(std::string& out, const std::string& body, const FormatField& s,
         bool numeric) {
  size_t w = s.width > 0 ? static_cast<size_t>(s.width) : 0;
  if (body.size() >= w) {
    out += body;
  } else if (s.left) {
    out += body;
    out.append(w - body.size(), ' ');
  } else if (s.zero && numeric) {
    // Zeros go after a sign.
    size_t sign = (!body.empty() && body[0] == '-') ? 1 : 0;
    // For "%05d" and -42 this writes "-", then two zeros, then "42", giving "-0042".
    out.append(body, 0, sign);
    out.append(w - body.size(), '0');
    out.append(body, sign, std::string::npos);
  } else {
    out.append(w - body.size(), ' ');
    out += body;
  }
}

// Digits are produced lowest first and then reversed. The do loop runs once even for 0, giving
// "0", and ten decimal digits at most fit in buf.
std::string Unsigned(uint32_t v, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[16];
  int n = 0;
  do {
    buf[n++] = digits[v % base];
    v /= base;
  } while (v);
  std::string s;
  while (n) s += buf[--n];
  return s;
}

}  // namespace
}  // namespace plat::kernel

namespace pk = plat::kernel;

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// The count includes the NUL, and memmove allows the two texts to overlap. The caller must provide
// the room in dest; a null argument leaves dest untouched.
LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
  if (!dest || !src) return nullptr;
  std::memmove(dest, src, std::strlen(src) + 1);
  return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
  if (!dest || !src) return nullptr;
  std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
  return dest;
}

// Null counts as an empty text. The bytes are compared unsigned, so 0xE4 sorts after 'z'.
int lstrcmp(LPCSTR a, LPCSTR b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  while (*x && *x == *y) ++x, ++y;
  return *x == *y ? 0 : (*x < *y ? -1 : 1);
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
  int r = pk::AnsiCompareNoCase(a ? a : "", b ? b : "");
  return r == 0 ? 0 : (r < 0 ? -1 : 1);
}

namespace {

// A value below 0x10000 is one character in the low byte, not a pointer:
// the character is converted and handed back the same way.
LPSTR MapCase(LPSTR s, uint8_t (*map)(uint8_t)) {
  uintptr_t v = reinterpret_cast<uintptr_t>(s);
  // Null takes this path too: its low byte 0 maps to 0, so null comes back and is not
  // dereferenced.
  if ((v >> 16) == 0)
    return reinterpret_cast<LPSTR>(
        static_cast<uintptr_t>(map(static_cast<uint8_t>(v))));
  for (char* p = s; *p; ++p)
    *p = static_cast<char>(map(static_cast<uint8_t>(*p)));
  return s;
}

}  // namespace

LPSTR AnsiUpper(LPSTR s) { return MapCase(s, pk::AnsiToUpper); }

LPSTR AnsiLower(LPSTR s) { return MapCase(s, pk::AnsiToLower); }

// Builds the whole result in r before touching out, so an argument may point into out. Answers the
// length without the NUL.
int wvsprintf(LPSTR out, LPCSTR format, va_list args) {
  if (!out) return 0;
  if (!format) {
    out[0] = '\0';
    return 0;
  }
  std::string r;
  // The size is tested only between fields, so one wide field can push r past the limit; the
  // resize at the end settles that.
  for (const char* f = format; *f && r.size() < pk::kMaxOutput; ++f) {
    if (*f != '%') {
      r += *f;
      continue;
    }
    const char* start = f++;
    pk::FormatField s;
    // Leading zeros are taken as flags here, so "%08x" means zero fill and width 8.
    for (;; ++f) {
      if (*f == '-')
        s.left = true;
      else if (*f == '0')
        s.zero = true;
      else if (*f == '#')
        s.alt = true;
      else
        break;
    }
    // Accumulation stops once the value reaches 10000, which keeps the int from overflowing; the
    // next loop skips the digits left over.
    while (*f >= '0' && *f <= '9' && s.width < 10000)
      s.width = s.width * 10 + (*f++ - '0');
    while (*f >= '0' && *f <= '9') ++f;
    if (*f == '.') {
      s.precision = 0;
      ++f;
      while (*f >= '0' && *f <= '9' && s.precision < 10000)
        s.precision = s.precision * 10 + (*f++ - '0');
      while (*f >= '0' && *f <= '9') ++f;
    }
    if (*f == 'l' || *f == 'L') {
      s.is_long = true;
      ++f;
    }
    switch (*f) {
      case 'd':
      case 'i': {
        // Without 'l' only the low 16 bits count, as with a 16-bit int: 40000 prints as -25536
        // under %d. The argument must match the 'l', or later ones are misread.
        int32_t v = s.is_long ? va_arg(args, int32_t)
                              : static_cast<int16_t>(va_arg(args, int));
        // Negating as unsigned also works for the lowest int32_t, whose magnitude, 2147483648, has
        // no positive int32_t.
        std::string body =
            v < 0 ? "-" + pk::Unsigned(0u - static_cast<uint32_t>(v), 10, false)
                  : pk::Unsigned(static_cast<uint32_t>(v), 10, false);
        pk::Pad(r, body, s, true);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint32_t v = s.is_long ? va_arg(args, uint32_t)
                               : static_cast<uint16_t>(va_arg(args, int));
        unsigned base = *f == 'u' ? 10 : 16;
        std::string body = pk::Unsigned(v, base, *f == 'X');
        if (s.alt && base == 16 && v != 0)
          body = (*f == 'X' ? "0X" : "0x") + body;
        pk::Pad(r, body, s, true);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        pk::Pad(r, std::string(1, c), s, false);
        break;
      }
      case 's': {
        const char* p = va_arg(args, const char*);
        if (!p) p = "(null)";
        size_t n = std::strlen(p);
        // The precision caps the text, so "%.3s" of "abcdef" gives "abc".
        if (s.precision >= 0 && n > static_cast<size_t>(s.precision))
          n = static_cast<size_t>(s.precision);
        pk::Pad(r, std::string(p, n), s, false);
        break;
      }
      case '\0':  // a lone % at the end
        r.append(start, f);
        // Steps back so that the loop's ++f lands on the NUL again and ends there, not beyond it.
        --f;
        break;
      default:  // %% and anything unknown: the character itself
        r += *f;
        break;
    }
  }
  // Leaves room for the NUL: at most 1023 characters plus the terminator.
  if (r.size() > pk::kMaxOutput - 1) r.resize(pk::kMaxOutput - 1);
  std::memcpy(out, r.data(), r.size());
  out[r.size()] = '\0';
  return static_cast<int>(r.size());
}

int wsprintf(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(out, format, args);
  va_end(args);
  return n;
}
