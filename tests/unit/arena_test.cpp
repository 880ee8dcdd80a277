// The arena of the text store: alignment, the accounting against the
// budget, large requests, resized buffers and stable pointers (buffers in
// huge pages and the helper that faults a large buffer's pages in:
// arena_posix_test.cpp).
#include "platform/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bausatz::testing {
namespace {

// Alignment is a remainder of the address, and % takes integers, not pointers.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// With alignas(64) the type needs more than the usual 8 or 16, so New passes below only if it uses
// the type's own alignment.
struct alignas(64) Wide {
  unsigned char bytes[64];
};

TEST(FrameArena, HandsOutMemoryAtTheAskedAlignment) {
  Arena arena(1u << 20);
  // Three bytes from a multiple of 16 end at an odd address, so a following request for 2 or more
  // has to be moved up; the mixed order covers steps to larger and to smaller alignments.
  const std::size_t aligns[] = {1, 2, 4, 8, 16, 32, 64, 8, 1, 4, 2, 16};
  for (int round = 0; round < 3; ++round) {
    for (std::size_t align : aligns) {
      void* p = arena.Allocate(3, align);
      EXPECT_EQ(Address(p) % align, 0u) << align;
    }
  }
  // One odd byte ahead, so that New cannot find a boundary of 64 merely because the request before
  // it ended on one.
  arena.Allocate(1, 1);
  EXPECT_EQ(Address(arena.New<Wide>()) % 64, 0u);
  EXPECT_EQ(Address(arena.New<std::uint64_t>()) % alignof(std::uint64_t), 0u);
}

TEST(FrameArena, CountsEveryByteItHandsOutPaddingIncluded) {
  Arena arena(1000);
  EXPECT_EQ(arena.Free(), 1000u);
  auto* first = static_cast<unsigned char*>(arena.Allocate(10, 1));
  // Alignment 1 needs no padding, so the count is exactly 10 + 5 = 15 and 985 are left.
  arena.Allocate(5, 1);
  EXPECT_EQ(arena.Used(), 15u);
  EXPECT_EQ(arena.Free(), 985u);
  arena.Allocate(1, 1);
  // Sixteen bytes are out by now. Whether padding precedes these eight depends on where the block
  // begins, so the expected count comes from the addresses.
  auto* aligned = static_cast<unsigned char*>(arena.Allocate(8, 8));
  // Within one block the count is the distance from the first byte to the end of the last.
  EXPECT_EQ(arena.Used(), static_cast<std::uint64_t>(aligned + 8 - first));
  EXPECT_EQ(arena.Free(), 1000u - arena.Used());
}

TEST(FrameArena, FreeIsZeroOnceTheBudgetIsUsedUp) {
  Arena arena(100);
  arena.Allocate(100, 1);
  EXPECT_EQ(arena.Free(), 0u);
  arena.Allocate(50, 1);  // the caller's check was skipped: the count must not wrap
  EXPECT_EQ(arena.Free(), 0u);
  EXPECT_EQ(arena.Used(), 150u);
  // A new budget leaves the count alone: 1000 less the 150 handed out is 850.
  arena.SetBudget(1000);
  EXPECT_EQ(arena.Free(), 850u);
}

TEST(FrameArena, LargeRequestsAreServedWholeAndCounted) {
  Arena arena(64u << 20);
  auto* small = static_cast<unsigned char*>(arena.Allocate(100, 1));
  std::memset(small, 'a', 100);
  // More than three blocks and not a multiple of one, so no single block of kBlockSize could hold
  // it.
  const std::size_t large = 3 * Arena::kBlockSize + 7;
  auto* big = static_cast<unsigned char*>(arena.Allocate(large, 16));
  EXPECT_EQ(Address(big) % 16, 0u);
  std::memset(big, 'b', large);
  auto* after = static_cast<unsigned char*>(arena.Allocate(100, 1));
  std::memset(after, 'c', 100);
  EXPECT_GE(arena.Used(), 200u + large);
  // Only the request at 16 can cost padding, at most 15 bytes; the two of 100 bytes ask for
  // alignment 1.
  EXPECT_LE(arena.Used(), 200u + large + 15);
  // Nothing overlaps.
  EXPECT_TRUE(after + 100 <= big || after >= big + large);
  EXPECT_TRUE(small + 100 <= big || small >= big + large);
  for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(small[i], 'a');
  // Samples are enough for a range this long; the last byte is checked by itself because the
  // stride can step over it.
  for (std::size_t i = 0; i < large; i += 4093) ASSERT_EQ(big[i], 'b');
  EXPECT_EQ(big[large - 1], 'b');
}

TEST(FrameArena, AResizedBufferKeepsItsBytesAndIsCountedAtItsSize) {
  Arena arena(1u << 30);
  const std::uint64_t start = arena.Used();
  std::size_t size = std::size_t{1} << 20;
  // A null buffer of size 0 makes the resize a first allocation.
  auto* buffer = static_cast<unsigned char*>(arena.ResizeBuffer(nullptr, 0, size));
  for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<unsigned char>(i * 7);
  // Two growths and then a shrink to 1000 bytes; only the smaller of the old and the new size can
  // be compared.
  for (std::size_t grown : {std::size_t{3} << 20, std::size_t{40} << 20, std::size_t{1000}}) {
    buffer = static_cast<unsigned char*>(arena.ResizeBuffer(buffer, size, grown));
    for (std::size_t i = 0; i < std::min(size, grown); i += 997)
      ASSERT_EQ(buffer[i], static_cast<unsigned char>(i * 7)) << grown;
    // Continues the pattern over the part just added, so the next round can compare the whole
    // buffer; a shrink leaves nothing to fill.
    for (std::size_t i = size; i < grown; ++i) buffer[i] = static_cast<unsigned char>(i * 7);
    size = grown;
    // The old size has to leave the count: it ends at 1000, not at the sum of all sizes asked for.
    EXPECT_EQ(arena.Used() - start, size);
  }
}

TEST(FrameArena, PointersStayValidAsTheArenaGrows) {
  Arena arena(256u << 20);
  std::vector<std::pair<unsigned char*, unsigned char>> handed;
  for (int i = 0; i < 5000; ++i) {
    // Sizes run from 1 to 2000: i = 0 gives 1, i = 1 gives 38.
    std::size_t size = 1 + static_cast<std::size_t>(i * 37 % 2000);
    auto* p = static_cast<unsigned char*>(arena.Allocate(size, i % 4 == 0 ? 8 : 1));
    unsigned char mark = static_cast<unsigned char>(i);
    std::memset(p, mark, size);
    handed.emplace_back(p, mark);
  }
  // Checked only after the last request, so a block that moved or was handed out twice while the
  // arena grew shows as a wrong mark.
  for (const auto& [p, mark] : handed) ASSERT_EQ(p[0], mark);
}

TEST(FrameArena, BudgetZeroTakesTheMachines) {
  Arena arena;
  // The budget depends on the machine here, so the test asks only for more than 1 MiB.
  EXPECT_GT(arena.Free(), 1u << 20);
}

}  // namespace
}  // namespace bausatz::testing
