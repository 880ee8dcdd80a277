// The choice at random by weight: which alternative each draw lands on,
// from any start on the ring, and the shares over many seeds, also among
// the matches of a search.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// The seed whose next draw below n gives want.
std::uint32_t SeedForDraw(std::uint32_t n, std::uint32_t want) {
  for (std::uint32_t seed = 0;; ++seed) {
    RandomGenerator g{seed};
    if (g.Draw(n) == want) return seed;
  }
}

// A group of three alternatives with weights 1, 2 and 7, the ring of the
// choice.
struct Ring {
  Ring() : run(console, 1u << 20) {
    for (std::uint16_t weight : {1, 2, 7}) {
      AppendBlock(StoreOf(run), entry, false);
      entry.blocks.back().SetWeight(weight);
    }
    entry.currentGroup = 0;
    StartGroup(run, entry, 3);
    OutputOf(run).GroupWeightTotal = 10;
  }
  // The block PickWeighted takes from start when the draw gives r.
  int Pick(int start, int r) {
    entry.currentAlternative = static_cast<std::uint64_t>(start);
    RandomOf(run).seed = SeedForDraw(10, static_cast<std::uint32_t>(r - 1));
    PickWeighted(run, entry);
    return static_cast<int>(entry.currentAlternative);
  }
  MemoryConsole console;
  Run run;
  OutputFileEntry entry;
};

TEST(WeightedPick, EachDrawLandsByTheWeights) {
  Ring ring;
  const int expected[10] = {0, 1, 1, 2, 2, 2, 2, 2, 2, 2};
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(ring.Pick(0, r), expected[r - 1]) << "r = " << r;
}

TEST(WeightedPick, WalkFromALaterAlternativeKeepsTheShares) {
  // From the third: r = 1..7 stay, 8 is the first, 9 and 10 the second.
  Ring ring;
  const int fromThird[10] = {2, 2, 2, 2, 2, 2, 2, 0, 1, 1};
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(ring.Pick(2, r), fromThird[r - 1]) << "r = " << r;
  for (int start = 0; start < 3; ++start) {
    int taken[3] = {0, 0, 0};
    for (int r = 1; r <= 10; ++r) ++taken[ring.Pick(start, r)];
    EXPECT_EQ(taken[0], 1) << "start " << start;
    EXPECT_EQ(taken[1], 2) << "start " << start;
    EXPECT_EQ(taken[2], 7) << "start " << start;
  }
}

// The lines each of many runs writes, counted; the clock's seconds and
// hundredths (and with them the seed) differ from run to run.
std::map<std::string, int> Tally(const std::string& definition, const std::vector<int>& keys, int runs) {
  std::map<std::string, int> tally;
  for (int i = 0; i < runs; ++i) {
    TestRun t;
    ClockReading clock = FixedClock();
    clock.second = static_cast<std::uint16_t>(i / 100 % 60);
    clock.hundredths = static_cast<std::uint16_t>(i % 100);
    FixClock(t.run, clock);
    t.dir.Write("test.dat", definition);
    for (int k : keys) t.Key(k);
    t.Start({t.dir.File("test.dat"), "/K"});
    EXPECT_FALSE(t.console.KeysExhausted());
    ++tally[t.dir.Read("a.txt")];
  }
  return tally;
}

constexpr int kRuns = 400;

// Shares in per cent must lie within 5 points of the weights.
void ExpectShares(const std::map<std::string, int>& tally, const std::map<std::string, int>& percent) {
  int total = 0;
  for (const auto& [text, n] : tally) {
    total += n;
    EXPECT_TRUE(percent.contains(text)) << "unexpected " << text;
  }
  for (const auto& [text, p] : percent) {
    int n = tally.contains(text) ? tally.at(text) : 0;
    EXPECT_NEAR(100.0 * n / total, p, 5.0) << text;
  }
}

TEST(WeightedPick, WithoutInteractiveModeSharesFollowTheWeights) {
  auto tally = Tally("a.txt\r\n_? &1\r\neins\r\n_? &2\r\nzwei\r\n_? &7\r\nsieben\r\n", {}, kRuns);
  ExpectShares(tally, {{"eins\r\n", 10}, {"zwei\r\n", 20}, {"sieben\r\n", 70}});
}

TEST(WeightedPick, SpaceAfterPagingToTheThirdStillFollowsTheWeights) {
  auto tally = Tally("a.txt\r\n_? # &1\r\neins\r\n_? # &2\r\nzwei\r\n_? # &7\r\nsieben\r\n",
                     {kExtendedKey | kScanDown, kExtendedKey | kScanDown, ' '}, kRuns);
  ExpectShares(tally, {{"eins\r\n", 10}, {"zwei\r\n", 20}, {"sieben\r\n", 70}});
}

TEST(WeightedPick, SpaceDuringASearchPicksAmongTheMatchesByWeight) {
  std::vector<int> keys = {'S'};
  for (char c : std::string("apfel\r ")) keys.push_back(c);
  auto tally = Tally("a.txt\r\n_? # &5\r\nBirne\r\n_? #\r\nApfel\r\n_? # &5\r\nPflaume\r\n_? # &3\r\nApfelkuchen\r\n",
                     keys, kRuns);
  ExpectShares(tally, {{"Apfel\r\n", 25}, {"Apfelkuchen\r\n", 75}});
}

TEST(WeightedPick, TotalsBeyondSixteenBitsKeepTheShares) {
  // Three times 65530 is more than 16 bits hold: each still a third.
  auto tally = Tally("a.txt\r\n_? &65530\r\neins\r\n_? &65530\r\nzwei\r\n_? &65530\r\ndrei\r\n", {}, kRuns);
  ExpectShares(tally, {{"eins\r\n", 33}, {"zwei\r\n", 33}, {"drei\r\n", 33}});
}

TEST(WeightedPick, DrawsBelowTwoToThe32AreTheOneStepDraw) {
  for (std::uint64_t n : {std::uint64_t{1}, std::uint64_t{10}, std::uint64_t{65535}, std::uint64_t{65536},
                          std::uint64_t{196590}, std::uint64_t{0xFFFFFFFF}}) {
    for (std::uint32_t seed : {0u, 1u, 12345u, 0xDEADBEEFu}) {
      RandomGenerator wide{seed}, narrow{seed};
      EXPECT_EQ(wide.Draw64(n), narrow.Draw(static_cast<std::uint32_t>(n))) << n << " " << seed;
      EXPECT_EQ(wide.seed, narrow.seed);
    }
  }
}

TEST(WeightedPick, LargerDrawsTakeTwoStepsAsHighAndLowHalf) {
  const std::uint64_t n = (std::uint64_t{1} << 32) * 3 + 7;
  for (std::uint32_t seed : {0u, 1u, 12345u, 0xDEADBEEFu}) {
    RandomGenerator g{seed}, steps{seed};
    std::uint64_t x = (std::uint64_t{steps.Step()} << 32) | steps.Step();
    unsigned __int128 product = static_cast<unsigned __int128>(x) * n;
    EXPECT_EQ(g.Draw64(n), static_cast<std::uint64_t>(product >> 64)) << seed;
    EXPECT_EQ(g.seed, steps.seed);
  }
  // Over many draws every quarter of the range is met about as often.
  RandomGenerator g{7};
  int quarters[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4000; ++i) {
    std::uint64_t v = g.Draw64(n);
    ASSERT_LT(v, n);
    ++quarters[v / (n / 4 + 1)];
  }
  for (int q : quarters) EXPECT_NEAR(q, 1000, 150);
}

}  // namespace
}  // namespace bausatz::testing
