// The module's resources: the directory of the compiled resource image read
// at start, FindResource/LoadResource/LockResource/FreeResource/
// SizeofResource and LoadString.
//
// The image is a sequence of entries, each a header (data size, header
// size, type, name, data version, memory flags, language, version,
// characteristics) and its data, both padded to 4 bytes; a type or a name is
// 0xFFFF and a number, or a NUL-terminated UTF-16 name. Every field is
// checked against the image: a damaged entry ends the directory there, and
// the entries before it remain usable.
#include "kernel/resources.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "kernel/internal.h"
#include "kernel/text.h"

namespace plat::kernel {
namespace {

// A type or a name: a number, or a text (code page 1252).
struct Id {
  bool is_number = false;
  WORD number = 0;
  std::string text;
};

struct Entry {
  Id type, name;
  std::span<const uint8_t> data;
};

std::vector<Entry> g_entries;
std::vector<uint16_t> g_loaded;  // per entry: the global block, or 0

uint16_t Word(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Dword(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) |
         (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) |
         (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads a type or a name at `at` in `b`, not past `end`; answers the offset
// after it, or 0 when it does not fit.
size_t ReadId(std::span<const uint8_t> b, size_t at, size_t end, Id& id) {
  if (at + 2 > end) return 0;
  if (Word(b, at) == 0xFFFF) {
    if (at + 4 > end) return 0;
    id.is_number = true;
    id.number = Word(b, at + 2);
    return at + 4;
  }
  id.is_number = false;
  for (;;) {
    if (at + 2 > end) return 0;
    uint16_t c = Word(b, at);
    at += 2;
    if (c == 0) return at;
    uint8_t ch = cp1252::FromUnicode(c);
    id.text += static_cast<char>(ch ? ch : '?');
  }
}

void ParseImage(std::span<const uint8_t> image) {
  size_t pos = 0;
  while (pos + 8 <= image.size()) {
    size_t data_size = Dword(image, pos);
    size_t header_size = Dword(image, pos + 4);
    size_t room = image.size() - pos;
    if (header_size < 32 || header_size > room ||
        data_size > room - header_size)
      return;
    size_t fixed = pos + header_size - 16;  // data version and the rest
    Entry e;
    size_t at = ReadId(image, pos + 8, fixed, e.type);
    if (at) at = ReadId(image, at, fixed, e.name);
    if (!at) return;
    e.data = image.subspan(pos + header_size, data_size);
    // The image begins with an empty entry of type 0.
    if (!(e.type.is_number && e.type.number == 0)) g_entries.push_back(e);
    size_t next = pos + header_size + data_size;
    next = (next + 3) & ~size_t{3};
    if (next <= pos) return;
    pos = next;
  }
}

// A name or type as the caller gives it: MAKEINTRESOURCE, "#123" or a text.
Id FromCaller(LPCSTR p) {
  Id id;
  if (IS_INTRESOURCE(p)) {
    id.is_number = true;
    id.number = static_cast<WORD>(reinterpret_cast<uintptr_t>(p));
    return id;
  }
  if (p[0] == '#' && p[1]) {
    uint32_t n = 0;
    const char* q = p + 1;
    while (*q >= '0' && *q <= '9' && n <= 0xFFFF) n = n * 10 + (*q++ - '0');
    if (*q == '\0' && n <= 0xFFFF) {
      id.is_number = true;
      id.number = static_cast<WORD>(n);
      return id;
    }
  }
  id.text = p;
  return id;
}

bool Matches(const Id& have, const Id& want) {
  if (have.is_number != want.is_number) return false;
  if (have.is_number) return have.number == want.number;
  return AnsiCompareNoCase(have.text, want.text) == 0;
}

int FindEntry(const Id& type, const Id& name) {
  for (size_t i = 0; i < g_entries.size(); ++i)
    if (Matches(g_entries[i].type, type) && Matches(g_entries[i].name, name))
      return static_cast<int>(i);
  return -1;
}

Id Number(WORD n) {
  Id id;
  id.is_number = true;
  id.number = n;
  return id;
}

bool IsModule(HINSTANCE inst) { return inst.value == kModuleInstanceValue; }

const Entry* EntryOf(HRSRC res) {
  if (res.value == 0 || res.value > g_entries.size()) return nullptr;
  return &g_entries[res.value - 1];
}

}  // namespace

std::span<const uint8_t> FindResourceBytes(LPCSTR type, LPCSTR name) {
  if (!type || !name) return {};
  int i = FindEntry(FromCaller(type), FromCaller(name));
  return i < 0 ? std::span<const uint8_t>{} : g_entries[i].data;
}

std::span<const uint8_t> FindResourceBytes(WORD type, WORD name) {
  int i = FindEntry(Number(type), Number(name));
  return i < 0 ? std::span<const uint8_t>{} : g_entries[i].data;
}

namespace detail {

void StartResources(const RuntimeOptions& options) {
  g_entries.clear();
  ParseImage(options.resources);
  g_loaded.assign(g_entries.size(), 0);
}

void StopResources() {
  g_entries.clear();
  g_loaded.clear();
}

void ForgetLoadedResource(int index) {
  if (index >= 0 && static_cast<size_t>(index) < g_loaded.size())
    g_loaded[index] = 0;
}

}  // namespace detail
}  // namespace plat::kernel

namespace pk = plat::kernel;

HRSRC FindResource(HINSTANCE inst, LPCSTR name, LPCSTR type) {
  if (!pk::IsModule(inst) || !name || !type) return nullptr;
  int i = pk::FindEntry(pk::FromCaller(type), pk::FromCaller(name));
  return i < 0 ? HRSRC() : HRSRC(i + 1);
}

HGLOBAL LoadResource(HINSTANCE inst, HRSRC res) {
  const pk::Entry* e = pk::EntryOf(res);
  if (!pk::IsModule(inst) || !e) return nullptr;
  size_t index = res.value - 1;
  // A resource loaded again is the same block with one more load.
  if (uint16_t h = pk::g_loaded[index]) {
    auto* b = pk::detail::GlobalBlock(h);
    if (b && b->resource_index == static_cast<int>(index)) {
      ++b->load_count;
      return HGLOBAL(h);
    }
  }
  uint16_t h = pk::detail::NewResourceBlock(e->data.data(), e->data.size(),
                                            static_cast<int>(index));
  pk::g_loaded[index] = h;
  return HGLOBAL(h);
}

void FAR* LockResource(HGLOBAL res) { return GlobalLock(res); }

// Answers nonzero while loads remain, so "FreeResource while it answers
// nonzero" ends with the resource freed; a handle that names no loaded
// resource answers FALSE, so such a loop ends too.
BOOL FreeResource(HGLOBAL res) {
  auto* b = pk::detail::GlobalBlock(res.value);
  if (!b || b->resource_index < 0) return FALSE;
  if (--b->load_count > 0) return TRUE;
  pk::detail::ForgetLoadedResource(b->resource_index);
  pk::detail::FreeGlobalBlock(res.value);
  return FALSE;
}

DWORD SizeofResource(HINSTANCE inst, HRSRC res) {
  const pk::Entry* e = pk::EntryOf(res);
  if (!pk::IsModule(inst) || !e) return 0;
  return static_cast<DWORD>(e->data.size());
}

// Strings live in blocks of 16: string n is in block n / 16 + 1, each string
// a 16-bit length and that many UTF-16 units.
int LoadString(HINSTANCE inst, UINT id, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (!pk::IsModule(inst)) return 0;
  int i = pk::FindEntry(pk::Number(RT_STRING_ID), pk::Number((id >> 4) + 1));
  if (i < 0) return 0;
  std::span<const uint8_t> b = pk::g_entries[i].data;
  size_t at = 0;
  for (UINT n = 0; n < (id & 15u); ++n) {
    if (at + 2 > b.size()) return 0;
    at += 2 + 2 * size_t{pk::Word(b, at)};
  }
  if (at + 2 > b.size()) return 0;
  size_t len = pk::Word(b, at);
  at += 2;
  if (len > (b.size() - at) / 2) return 0;
  int n = 0;
  for (size_t k = 0; k < len && n < size - 1; ++k) {
    uint8_t c = plat::cp1252::FromUnicode(pk::Word(b, at + 2 * k));
    out[n++] = static_cast<char>(c ? c : '?');
  }
  out[n] = '\0';
  return n;
}
