// The recycling allocator: a freed block waits for the next request of its class, large
// blocks included, so a buffer made again in the same size takes the old one's memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/alloc_count.h"
#include "engine/recycling_allocator.h"

namespace lf {
namespace {

struct SizeCase {
  const char* name;
  size_t size;
  size_t sameClass;  // another size the freed block serves
};

class RecyclingSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecyclingSizes, AFreedBlockServesTheNextRequestOfItsClassWithoutTheHeap) {
  const SizeCase& c = GetParam();
  void* first = detail::AllocateRecycled(c.size);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(std::max_align_t), 0u);
  detail::FreeRecycled(first, c.size);
  const uint64_t before = AllocationCount();
  void* again = detail::AllocateRecycled(c.sameClass);
  EXPECT_EQ(again, first);
  detail::FreeRecycled(again, c.sameClass);
  void* third = detail::AllocateRecycled(c.size);
  EXPECT_EQ(third, first);
  detail::FreeRecycled(third, c.size);
  EXPECT_EQ(AllocationCount() - before, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, RecyclingSizes,
    ::testing::Values(SizeCase{"Small", 100, 120}, SizeCase{"Kilobytes", 20 * 1024 + 5, 20 * 1024 + 900},
                      SizeCase{"JustPast64KiB", 64 * 1024 + 1, 72 * 1024},
                      SizeCase{"AboutAMegabyte", 1000 * 1000, 1000 * 1000 + 1000},
                      SizeCase{"FortyMegabytes", 40u << 20, (40u << 20) - 4096}),
    [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

TEST(Recycling, BlocksOfNeighbouringClassesStayApart) {
  // 72 KiB and 80 KiB are two classes: a freed 72 KiB block is not handed out for 76 KiB.
  void* a = detail::AllocateRecycled(72 * 1024);
  detail::FreeRecycled(a, 72 * 1024);
  void* b = detail::AllocateRecycled(76 * 1024);
  EXPECT_NE(a, b);
  auto* bytes = static_cast<unsigned char*>(b);
  bytes[76 * 1024 - 1] = 1;  // the whole request is there
  detail::FreeRecycled(b, 76 * 1024);
}

TEST(Recycling, AVectorPast64KiBGrownAgainTakesTheLastOnesBlocks) {
  auto grow = [] {
    RecycledVector<uint64_t> v;
    for (uint64_t i = 0; i < 100000; i++) v.push_back(i);  // 800 KB at the end, by doubling
    return v.size();
  };
  ASSERT_EQ(grow(), 100000u);
  const uint64_t before = AllocationCount();
  EXPECT_EQ(grow(), 100000u);
  EXPECT_EQ(AllocationCount() - before, 0u);
}

}  // namespace
}  // namespace lf
