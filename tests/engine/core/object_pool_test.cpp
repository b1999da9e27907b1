// The kept blocks behind Object's allocation given back on the low-memory warning: each thread
// empties its own lists, the asking one at once, the others at their next block or job.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <latch>
#include <new>
#include <ostream>
#include <thread>
#include <vector>

#include "case_names.h"
#include "engine/core/object.h"

namespace {

using engine::detail::PoolAllocate;
using engine::detail::PoolFree;
using engine::detail::PoolKeptBytes;
using engine::detail::PoolReleaseEverywhere;
using engine::detail::PoolReleaseIfAsked;

constexpr std::size_t Block = 64;  // a multiple of the pool's 16-byte grain: kept as it is

// Takes count blocks and frees them again: they stay in this thread's lists.
void Churn(int count) {
  std::vector<void*> blocks;
  for (int i = 0; i < count; ++i) blocks.push_back(PoolAllocate(Block));
  for (void* b : blocks) PoolFree(b, Block);
}

// Under AddressSanitizer every block goes straight to the heap and nothing is ever kept.
bool BlocksArePooled() {
  Churn(1);
  return PoolKeptBytes() > 0;
}

TEST(ObjectPool, ReleasingEverywhereEmptiesTheCallersListsAtOnceAndThePoolKeepsWorking) {
  if (!BlocksArePooled()) GTEST_SKIP() << "blocks are not pooled in this build";
  Churn(1000);
  ASSERT_GE(PoolKeptBytes(), 1000 * Block);
  PoolReleaseEverywhere();
  EXPECT_EQ(PoolKeptBytes(), 0u);
  Churn(10);
  EXPECT_EQ(PoolKeptBytes(), 10 * Block) << "freed blocks are kept for reuse again after a release";
}

struct OtherThreadCase {
  const char* Name;
  bool Asked;                  // whether the main thread asks for a release while the other waits
  std::function<void()> Next;  // what the other thread does next
  std::size_t KeptAfter;       // what it keeps then, of its 1000 blocks
};

void PrintTo(const OtherThreadCase& c, std::ostream* os) { *os << c.Name; }

class ObjectPoolOtherThread : public ::testing::TestWithParam<OtherThreadCase> {};

TEST_P(ObjectPoolOtherThread, GivesItsBlocksBackAtItsNextBlockOrJobAndNotBefore) {
  if (!BlocksArePooled()) GTEST_SKIP() << "blocks are not pooled in this build";
  const OtherThreadCase& c = GetParam();
  std::latch filled(1), asked(1);
  std::size_t keptFilled = 0, keptWhileAsked = 0, keptAfter = 0;
  std::thread worker([&] {
    Churn(1000);
    keptFilled = PoolKeptBytes();
    filled.count_down();
    asked.wait();
    keptWhileAsked = PoolKeptBytes();
    c.Next();
    keptAfter = PoolKeptBytes();
  });
  filled.wait();
  if (c.Asked) PoolReleaseEverywhere();
  asked.count_down();
  worker.join();

  EXPECT_EQ(keptFilled, 1000 * Block);
  EXPECT_EQ(keptWhileAsked, keptFilled) << "another thread's lists were touched from outside it";
  EXPECT_EQ(keptAfter, c.KeptAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectPoolOtherThread,
    ::testing::Values(OtherThreadCase{"at its job boundary", true, [] { PoolReleaseIfAsked(); }, 0},
                      OtherThreadCase{"when it frees a block", true, [] { PoolFree(::operator new(Block), Block); },
                                      Block},
                      OtherThreadCase{"when it takes a block", true, [] { ::operator delete(PoolAllocate(Block)); }, 0},
                      OtherThreadCase{"not when nobody asked", false, [] { PoolReleaseIfAsked(); }, 1000 * Block}),
    testsupport::NameFrom(&OtherThreadCase::Name));

}  // namespace
