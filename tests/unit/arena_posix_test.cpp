// Buffers of the text store's arena in huge pages, and the helper that
// faults a large buffer's pages in from its end, seen through mincore (the
// arena itself: arena_test.cpp).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/arena.h"
#include "platform/page_prefault.h"

namespace bausatz::testing {
namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(FrameArena, BuffersAreCountedAsAskedHugeOnesLieAtAHugePageBoundary) {
  Arena arena(1u << 30);
  const std::size_t sizes[] = {1000, 300000, (std::size_t{3} << 20) + 5, std::size_t{2} << 20};
  for (std::size_t size : sizes) {
    const std::uint64_t before = arena.Used();
    auto* buffer = static_cast<unsigned char*>(arena.AllocateBuffer(size));
    std::memset(buffer, 'x', size);
    EXPECT_LE(arena.Used() - before, size + 63) << size;  // an arena block's alignment at most
    EXPECT_GE(arena.Used() - before, size) << size;
    if (size >= (std::size_t{2} << 20)) {
      EXPECT_EQ(Address(buffer) % (std::size_t{2} << 20), 0u) << size;
    }
  }
}

// The helper faults pages in that the caller has not reached, and never
// changes a byte the caller wrote.
TEST(FrameArena, APrefaultLeavesTheCallersBytesAndFaultsInTheRest) {
  const std::size_t size = PagePrefault::kLeastSize * 2;
  Arena arena(1u << 30);
  auto* buffer = static_cast<unsigned char*>(arena.AllocateBuffer(size));
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto resident = [page](const unsigned char* base, std::size_t at) {
    unsigned char in = 0;
    return mincore(const_cast<unsigned char*>(base) + at / page * page, page, &in) == 0 && (in & 1) != 0;
  };
  {
    PagePrefault ahead(buffer, size);
    for (std::size_t at = 0; at < size / 4; ++at) buffer[at] = static_cast<unsigned char>(at % 251);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!resident(buffer, size - 1) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(resident(buffer, size - 1));  // the end, which the caller never touched
  }
  for (std::size_t at = 0; at < size / 4; ++at) ASSERT_EQ(buffer[at], static_cast<unsigned char>(at % 251)) << at;
  for (std::size_t at = size / 4; at < size; at += 4093) ASSERT_EQ(buffer[at], 0) << at;
  // A smaller buffer is left to the caller alone.
  const std::size_t smaller = PagePrefault::kLeastSize / 2;
  auto* alone = static_cast<unsigned char*>(arena.AllocateBuffer(smaller));
  { PagePrefault none(alone, smaller); }
  EXPECT_FALSE(resident(alone, smaller - 1));
}

}  // namespace
}  // namespace bausatz::testing
