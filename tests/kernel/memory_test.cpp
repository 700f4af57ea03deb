#include <gtest/gtest.h>

#include <cstring>

#include "kernel/memory.h"
#include "kernel/testing.h"
#include "support/platform_test.h"
#include "win.h"

namespace {

namespace kt = plat::kernel::testing;

class Memory : public quibtest::PlatformTest {};

TEST_F(Memory, LockCountsFollowLockUnlockReAllocAndFree) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalFlags(h) & 0xFF, 0);
  EXPECT_FALSE(GlobalUnlock(h));  // nothing to unlock

  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & 0xFF, 2);
  std::strcpy(p, "kept");

  // Growing keeps the contents and the lock count; the block may move.
  ASSERT_EQ(GlobalReAlloc(h, 200000, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalSize(h), 200000u);
  EXPECT_EQ(GlobalFlags(h) & 0xFF, 2);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(p, "kept");
  EXPECT_EQ(GlobalFlags(h) & 0xFF, 3);

  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));  // the last lock is gone
  EXPECT_FALSE(GlobalUnlock(h));

  EXPECT_EQ(plat::CountLive().global, 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(plat::CountLive().global, 0);
  // A freed handle names nothing any more.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), nullptr);
}

TEST_F(Memory, AllocAndGrowthAreZeroFilled) {
  const UINT flags[] = {GHND, GPTR, GMEM_MOVEABLE, GMEM_FIXED};
  for (UINT f : flags) {
    HGLOBAL h = GlobalAlloc(f, 3000);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(p[i], 0) << f << " " << i;
    std::memset(p, 0xAB, 3000);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 9000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<uint8_t*>(GlobalLock(h));
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(p[i], 0xAB) << i;
    for (int i = 3000; i < 9000; ++i) ASSERT_EQ(p[i], 0) << i;
    // Shrinking keeps the head.
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 10, 0), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(h))[9], 0xAB);
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

TEST_F(Memory, BlocksOfSeveralMegabytes) {
  const DWORD size = 5u << 20;
  HGLOBAL h = GlobalAlloc(GHND, size);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), size);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  for (DWORD i = 0; i < size; i += 4093) p[i] = static_cast<uint8_t>(i);
  p[size - 1] = 0x5A;

  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* q = static_cast<uint8_t*>(GlobalLock(copy));
  hmemcpy(q, p, static_cast<LONG>(size));
  EXPECT_EQ(std::memcmp(p, q, size), 0);
  EXPECT_EQ(q[size - 1], 0x5A);
  GlobalUnlock(copy);
  GlobalUnlock(h);
  GlobalFree(copy);
  GlobalFree(h);
  // Beyond what any block may hold: a clear failure, nothing allocated.
  EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFF0u), nullptr);
  EXPECT_EQ(plat::CountLive().global, 0);
}

TEST_F(Memory, InjectedFailures) {
  HGLOBAL keep = GlobalAlloc(GHND, 16);
  ASSERT_NE(keep, nullptr);
  static_cast<char*>(GlobalLock(keep))[0] = 'k';
  GlobalUnlock(keep);

  kt::FailNextAllocations(3);
  EXPECT_EQ(GlobalAlloc(GHND, 1), nullptr);
  EXPECT_EQ(GlobalReAlloc(keep, 32, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(LocalAlloc(LHND, 1), nullptr);
  EXPECT_EQ(kt::InjectedFailures(), 3);
  // A failed ReAlloc leaves the block as it was.
  EXPECT_EQ(GlobalSize(keep), 16u);
  EXPECT_EQ(static_cast<char*>(GlobalLock(keep))[0], 'k');
  GlobalUnlock(keep);
  HGLOBAL h = GlobalAlloc(GHND, 1);
  EXPECT_NE(h, nullptr);  // the count is used up
  GlobalFree(h);

  kt::FailAllocationsAbove(1000);
  EXPECT_NE(h = GlobalAlloc(GHND, 1000), nullptr);
  GlobalFree(h);
  EXPECT_EQ(GlobalAlloc(GHND, 1001), nullptr);
  EXPECT_EQ(GlobalReAlloc(keep, 5000, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(LocalAlloc(LHND, 1001), nullptr);
  HLOCAL l = LocalAlloc(LHND, 10);
  EXPECT_NE(l, nullptr);
  LocalFree(l);
  kt::FailAllocationsAbove(0);
  EXPECT_NE(h = GlobalAlloc(GHND, 5000), nullptr);
  GlobalFree(h);
  GlobalFree(keep);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

TEST_F(Memory, LocalBlocks) {
  HLOCAL h = LocalAlloc(LHND, 300);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LocalSize(h), 300u);
  auto* p = static_cast<uint8_t*>(LocalLock(h));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_FALSE(LocalUnlock(h));
  EXPECT_EQ(plat::CountLive().local, 1);
  EXPECT_EQ(LocalFree(h), nullptr);
  EXPECT_EQ(LocalFree(h), h);  // already gone
  EXPECT_EQ(LocalLock(h), nullptr);
  EXPECT_EQ(plat::CountLive().local, 0);
}

// Which global block a pointer lies in: inside, just past the end, after a
// move, after a free, and in memory no global block holds.
TEST_F(Memory, FindGlobalBlockOfAPointer) {
  HGLOBAL a = GlobalAlloc(GHND, 100), b = GlobalAlloc(GHND, 70000);
  HLOCAL l = LocalAlloc(LHND, 50);
  auto* pa = static_cast<const uint8_t*>(GlobalLock(a));
  auto* pb = static_cast<const uint8_t*>(GlobalLock(b));
  struct Case {
    const void* p;
    bool found;
    HGLOBAL block;
    const uint8_t* begin;
    size_t size;
  };
  uint8_t own[16];
  const Case cases[] = {
      {pa, true, a, pa, 100},
      {pa + 99, true, a, pa, 100},
      {pa + 100, true, a, pa, 100},  // just past the end: nothing left
      {pb + 69999, true, b, pb, 70000},
      {own, false, HGLOBAL(), nullptr, 0},
      {LocalLock(l), false, HGLOBAL(), nullptr, 0},
      {nullptr, false, HGLOBAL(), nullptr, 0},
  };
  for (const Case& c : cases) {
    HGLOBAL block;
    const uint8_t* begin = nullptr;
    size_t size = 0;
    EXPECT_EQ(plat::kernel::FindGlobalBlock(c.p, &block, &begin, &size),
              c.found);
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(size, c.size);
  }
  // A block that moved is found at its new place with its new size; a
  // freed block is found no more. Null outputs are allowed.
  ASSERT_EQ(GlobalReAlloc(a, 300, GMEM_MOVEABLE), a);
  auto* moved = static_cast<const uint8_t*>(GlobalLock(a));
  size_t size = 0;
  EXPECT_TRUE(
      plat::kernel::FindGlobalBlock(moved + 200, nullptr, nullptr, &size));
  EXPECT_EQ(size, 300u);
  GlobalFree(b);
  EXPECT_FALSE(plat::kernel::FindGlobalBlock(pb, nullptr, nullptr, nullptr));
  GlobalFree(a);
  LocalFree(l);
}

}  // namespace
