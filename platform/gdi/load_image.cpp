// LoadImage of a BMP file (LR_LOADFROMFILE, IMAGE_BITMAP): the file's
// header says where the picture lies and how much to read, so a header
// that declares more than the file holds is refused before anything is
// allocated for it; the picture becomes a device bitmap in the screen's
// format, as the transfers draw it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "gdi/bmp_file.h"
#include "gdi/dib_bitmap.h"
#include "gdi/gdi_state.h"

namespace plat::gdi::bmp {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;

// The 40-byte form of an OS/2 header (12 bytes: 16-bit sizes, a table of
// RGBTRIPLEs): as many table entries as lie before the bits, at most the
// full table. Empty when the header cannot be a picture.
std::vector<uint8_t> WidenCoreHeader(std::span<const uint8_t> info,
                                     uint32_t bits_offset) {
  if (info.size() < kCoreHeader) return {};
  const uint8_t* p = info.data();
  const uint16_t bits = Le16(p + 10);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return {};
  uint32_t entries = 0;
  if (bits <= 8) {
    entries = std::min<uint32_t>(
        1u << bits, static_cast<uint32_t>((info.size() - kCoreHeader) / 3));
    if (bits_offset >= kFileHeader + kCoreHeader)
      entries =
          std::min(entries, (bits_offset - kFileHeader - kCoreHeader) / 3);
    if (entries == 0) return {};
  }
  std::vector<uint8_t> v(40 + 4 * size_t{entries}, 0);
  Put32(v.data(), 40);
  Put32(v.data() + 4, Le16(p + 4));
  Put32(v.data() + 8, Le16(p + 6));
  v[12] = p[8];
  v[13] = p[9];
  v[14] = static_cast<uint8_t>(bits);
  Put32(v.data() + 32, entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* t = p + kCoreHeader + 3 * i;
    std::copy(t, t + 3, v.data() + 40 + 4 * i);
  }
  return v;
}

}  // namespace

bool ReadLayout(std::span<const uint8_t> head, uint64_t file_size,
                Layout& out) {
  if (head.size() < kFileHeader + 4 || head[0] != 'B' || head[1] != 'M')
    return false;
  const uint32_t offset = Le32(head.data() + 10);
  std::span<const uint8_t> info = head.subspan(kFileHeader);
  const uint32_t header_size = Le32(info.data());
  Layout l;
  dib::Format& f = l.format;
  // Where the bits begin when the file header does not say: after the
  // header, its bit fields and its colour table.
  uint64_t natural = 0;
  if (header_size == kCoreHeader) {
    std::vector<uint8_t> wide = WidenCoreHeader(info, offset);
    if (wide.empty() || !dib::ParseInfo(wide, f)) return false;
    natural = kFileHeader + kCoreHeader + 3ull * f.color_count;
  } else {
    if (!dib::ParseInfo(info, f)) return false;
    natural = kFileHeader + uint64_t{f.TableOffset()} + 4ull * f.table_entries;
  }
  l.bits_offset = offset != 0 ? offset : natural;
  if (l.bits_offset < kFileHeader + uint64_t{header_size} ||
      l.bits_offset > file_size)
    return false;
  const uint64_t there = file_size - l.bits_offset;
  if (!f.Compressed()) {
    // Every row must be in the file.
    if (f.image_bytes > there) return false;
    l.bits_bytes = f.image_bytes;
  } else {
    // Run-length data sets at least a pixel every two bytes (escapes
    // aside): more than that is never read.
    const uint64_t pixels = uint64_t{static_cast<uint32_t>(f.width)} *
                            static_cast<uint32_t>(f.height);
    if (pixels > dib::kMaxDecodedPixels) return false;
    l.bits_bytes = std::min<uint64_t>(there, 2 * pixels + 2ull * f.height + 2);
    if (f.size_image != 0)
      l.bits_bytes = std::min<uint64_t>(l.bits_bytes, f.size_image);
  }
  out = l;
  return true;
}

HBITMAP BitmapFromBits(const Layout& layout, std::span<const uint8_t> bits,
                       int width, int height) {
  const dib::Format& f = layout.format;
  if (width < 0 || height < 0) return HBITMAP();
  dib::PixelSource src;
  if (!src.Load(f, bits, 0, static_cast<uint32_t>(f.height))) return HBITMAP();
  return BitmapFromDib(src, width ? width : f.width,
                       height ? height : f.height);
}

HBITMAP BitmapFromFile(std::span<const uint8_t> file, int width, int height) {
  Layout l;
  if (!ReadLayout(file.first(std::min(file.size(), kHeadBytes)), file.size(),
                  l))
    return HBITMAP();
  return BitmapFromBits(l,
                        file.subspan(static_cast<size_t>(l.bits_offset),
                                     static_cast<size_t>(l.bits_bytes)),
                        width, height);
}

}  // namespace plat::gdi::bmp

namespace {

// Reads `bytes` at `offset` of an open file, all of them or nothing.
bool ReadAt(int fd, uint64_t offset, uint8_t* to, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    ssize_t n =
        pread(fd, to + done, bytes - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

struct OpenFd {
  int fd;
  ~OpenFd() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

HGDIOBJ LoadImage(HINSTANCE, LPCSTR name, UINT type, int cx, int cy,
                  UINT flags) {
  namespace bmp = plat::gdi::bmp;
  // Bitmaps from files only; a DIB section is loaded as a device bitmap
  // (its pixels stay the file's colours on a true-colour screen).
  constexpr UINT kHonoured =
      LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE;
  if (!plat::gdi::Running() || !name || !*name || type != IMAGE_BITMAP ||
      !(flags & LR_LOADFROMFILE) || (flags & ~kHonoured) || cx < 0 || cy < 0)
    return HGDIOBJ();
  const std::string host = plat::cp1252::ToUtf8(name);
  // Not blocked by a FIFO: only a regular file is read.
  OpenFd file{open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return HGDIOBJ();
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  std::vector<uint8_t> head(
      static_cast<size_t>(std::min<uint64_t>(size, bmp::kHeadBytes)));
  bmp::Layout layout;
  if (!ReadAt(file.fd, 0, head.data(), head.size()) ||
      !bmp::ReadLayout(head, size, layout))
    return HGDIOBJ();
  // An uncompressed bottom-up picture at its own size is read and drawn a
  // band of rows at a time, each band still in the cache when it is drawn.
  const plat::gdi::dib::Format& f = layout.format;
  if (!f.Compressed() && !f.top_down && (cx == 0 || cx == f.width) &&
      (cy == 0 || cy == f.height) && layout.bits_bytes >= f.image_bytes)
    return HGDIOBJ(plat::gdi::BitmapFromBands(
        f, [&](uint32_t first, uint32_t rows, uint8_t* to) {
          return ReadAt(file.fd,
                        layout.bits_offset + uint64_t{f.stride} * first, to,
                        size_t{f.stride} * rows);
        }));
  // Left uncleared: the read fills every byte or the call fails.
  const size_t bytes = static_cast<size_t>(layout.bits_bytes);
  std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[bytes]);
  if (!bits || !ReadAt(file.fd, layout.bits_offset, bits.get(), bytes))
    return HGDIOBJ();
  return HGDIOBJ(bmp::BitmapFromBits(layout, {bits.get(), bytes}, cx, cy));
}
