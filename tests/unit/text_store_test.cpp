// The text store: heap strings of exact size, the sharing of equal texts
// that are not in the file, the blocks and groups of a file's array, the
// segmented arrays, and lines the user types in place of a block's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/store_dump.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A run without start-up, with three output files that have one block each.
struct Store {
  // The link always points at the slot that takes the next entry, first the head of the run's list
  // and then the next field of the entry just made. So the files stand in the list in the order of
  // their names here. Each gets its block at once, because Append puts lines into a file's last
  // block.
  explicit Store(std::uint64_t budget = 1u << 20) : run(console, budget) {
    OutputFileEntry** link = &OutputFileLink(run);
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
      NewOutputFileEntry(StoreOf(run), *link);
      NewHeapString(StoreOf(run), (*link)->name, name);
      AppendBlock(StoreOf(run), **link, true);
      link = &(*link)->next;
    }
  }
  // The index counts from 0 and is not checked, so only 0 to 2 are valid for the three files.
  OutputFileEntry& File(int index) {
    OutputFileEntry* e = FirstOutputFile(run);
    while (index-- > 0) e = e->next;
    return *e;
  }
  // The text is stored first, which may give back the string stored last, and the line then refers
  // to it.
  void Append(int file, const std::string& text) {
    AppendBlockLine(StoreOf(run), File(file), StoreText(StoreOf(run), text));
  }
  // The range counts lines within the file's array and its end is exclusive. The texts are copied
  // out, so the result can be compared after the store has changed.
  std::vector<std::string> Lines(int file, std::uint64_t block) {
    std::vector<std::string> texts;
    LineRange range = BlockLines(File(file), block);
    for (std::uint64_t i = range.first; i < range.end; ++i) texts.emplace_back(LineAt(StoreOf(run), range, i));
    return texts;
  }
  // The console has to be declared before the run: members are built in this order, and the run's
  // constructor is given the console.
  MemoryConsole console;
  bausatz::Run run;
};

struct Stored {
  int file;
  std::string text;
};

// The number behind L# in the dump stands for a heap string, so two lines with the same number
// share one string.
struct SharingCase {
  const char* what;
  std::vector<Stored> lines;
  std::string dump;
};

TEST(TextStoreStoreText, SharesATextOnlyWithTheTextStoredLast) {
  const std::string files = "FILE A.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n";
  const std::string tail =
      "FILE B.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n"
      "FILE C.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n";
  // In the row A, B, A the third line gets number 3, because B was stored last and the first A is
  // no longer compared. The last row shows that the text stored last is remembered for the whole
  // run and not for each file.
  const SharingCase cases[] = {
      {"the first line, even empty, gets its own string", {{0, ""}}, files + "  L#1 \"\"\n" + tail},
      {"equal lines in a row", {{0, "x"}, {0, "x"}}, files + "  L#1 \"x\"\n  L#1 \"x\"\n" + tail},
      {"empty lines in a row", {{0, ""}, {0, ""}, {0, ""}}, files + "  L#1 \"\"\n  L#1 \"\"\n  L#1 \"\"\n" + tail},
      {"only the last text is compared",
       {{0, "A"}, {0, "B"}, {0, "A"}},
       files + "  L#1 \"A\"\n  L#2 \"B\"\n  L#3 \"A\"\n" + tail},
      {"case counts", {{0, "Abc"}, {0, "ABC"}}, files + "  L#1 \"Abc\"\n  L#2 \"ABC\"\n" + tail},
      {"a prefix is not equal", {{0, "ab"}, {0, "a"}}, files + "  L#1 \"ab\"\n  L#2 \"a\"\n" + tail},
      {"one line into three files",
       {{0, "Gruß"}, {1, "Gruß"}, {2, "Gruß"}},
       "FILE A.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n  L#1 \"Gruß\"\n"
       "FILE B.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n  L#1 \"Gruß\"\n"
       "FILE C.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n  L#1 \"Gruß\"\n"},
  };
  for (const SharingCase& c : cases) {
    // Each row needs a store of its own, or the last text of the row before could be shared with
    // its first line.
    Store s;
    for (const Stored& l : c.lines) s.Append(l.file, Cp(l.text));
    EXPECT_EQ(DumpStore(s.run), c.dump) << c.what;
  }
}

TEST(TextStoreAppendBlockLine, KeepsLinesInOrderInTheLastBlock) {
  Store s;
  for (const char* text : {"eins", "zwei"}) s.Append(0, text);
  // From here on lines go to the second block, and the first one ends where the second begins.
  AppendBlock(StoreOf(s.run), s.File(0), false);
  s.Append(0, "drei");
  EXPECT_EQ(s.Lines(0, 0), (std::vector<std::string>{"eins", "zwei"}));
  EXPECT_EQ(s.Lines(0, 1), (std::vector<std::string>{"drei"}));
}

TEST(TextStoreAppendLine, TheMacroListSharesAHeapStringWithTheTextStoredLast) {
  Store s;
  TextLine* head = nullptr;
  TextLine* tail = nullptr;
  for (const char* text : {"a", "a", "b"}) AppendLine(StoreOf(s.run), head, tail, text);
  ASSERT_NE(head, nullptr);
  // These two checks compare pointers, not characters: both "a" lines must hold the same string,
  // and "b" one of its own.
  EXPECT_EQ(head->text, head->next->text);
  EXPECT_NE(head->next->text, tail->text);
  EXPECT_EQ(View(tail->text), "b");
  EXPECT_EQ(tail->next, nullptr);
}

TEST(TextStoreNewHeapString, TakesExactlyItsLengthAndOneByte) {
  Store s;
  // 254 is the longest text with a single byte of length, and takes 255 bytes in all.
  for (std::size_t length : {0u, 1u, 200u, 254u}) {
    std::uint64_t before = MemoryUsed(s.run);
    HeapString* h = nullptr;
    NewHeapString(StoreOf(s.run), h, std::string(length, 'x'));
    EXPECT_EQ(MemoryUsed(s.run) - before, length + 1) << length;
    EXPECT_EQ(h->length, length);
    EXPECT_EQ(View(h), std::string(length, 'x'));
  }
}

// 255 characters of a UTF-8 line may take up to 1020 bytes.
TEST(TextStoreNewHeapString, From255BytesOnTakesThreeBytesOfLength) {
  Store s;
  // One character more than 254 costs three bytes more: 255 characters take 258 bytes. View has to
  // find the text in both forms.
  for (std::size_t length : {255u, 256u, 1020u}) {
    std::uint64_t before = MemoryUsed(s.run);
    HeapString* h = nullptr;
    NewHeapString(StoreOf(s.run), h, std::string(length, 'x'));
    EXPECT_EQ(MemoryUsed(s.run) - before, length + 3) << length;
    EXPECT_EQ(View(h), std::string(length, 'x'));
  }
}

TEST(TextStoreAppendBlock, GroupsBeginWhereAskedAndAlwaysAtTheFirstBlock) {
  Store s;
  // This entry stands alone and is not in the run's list, so it starts without the block that
  // Store gives its files.
  OutputFileEntry e;
  // The first block is asked for without a new group and begins one all the same. The groups are
  // then blocks 0 and 1, blocks 2 and 3, and block 4, and GroupEnd gives the index behind the last
  // block of each.
  for (bool newGroup : {false, false, true, false, true}) AppendBlock(StoreOf(s.run), e, newGroup);
  ASSERT_EQ(e.blocks.size(), 5u);
  const bool starts[] = {true, false, true, false, true};
  for (std::uint64_t i = 0; i < 5; ++i) {
    EXPECT_EQ(e.blocks[i].startsGroup(), starts[i]) << i;
    EXPECT_EQ(e.blocks[i].mode(), ' ') << i;
    EXPECT_EQ(e.blocks[i].weight(), 1) << i;
    EXPECT_EQ(e.blocks[i].column(), NoColumn) << i;
  }
  EXPECT_EQ(GroupEnd(e, 0), 2u);
  EXPECT_EQ(GroupEnd(e, 2), 4u);
  EXPECT_EQ(GroupEnd(e, 4), 5u);
}

// Groups that run across the ends of the array's segments (16, 32, ...
// blocks, then 65,536 each) end where the next group begins.
TEST(TextStoreAppendBlock, GroupEndsAcrossSegmentBoundaries) {
  Store s(1u << 24);
  OutputFileEntry e;
  // The borders lie at 16, 48, 65520 and 131056. Groups begin just before and behind them, so that
  // those from 47 to 49, from 65519 to 65521 and from 131055 to 131057 each have one block on
  // either side of a border.
  const std::vector<std::uint64_t> starts = {0, 15, 16, 17, 47, 49, 65519, 65521, 131055, 131057, 140000};
  std::uint64_t next = 0;
  for (std::uint64_t i = 0; i < 140010; ++i) {
    const bool begins = next < starts.size() && starts[next] == i;
    if (begins) ++next;
    AppendBlock(StoreOf(s.run), e, begins);
  }
  for (std::size_t k = 0; k < starts.size(); ++k) {
    // The last group has no successor and ends with the array, here at 140010.
    const std::uint64_t want = k + 1 < starts.size() ? starts[k + 1] : e.blocks.size();
    EXPECT_EQ(GroupEnd(e, starts[k]), want) << starts[k];
  }
  EXPECT_EQ(e.blocks.back().startsGroup(), false);
  EXPECT_EQ(e.blocks[140000].startsGroup(), true);
}

TEST(TextStoreTextBlock, KeepsEveryFieldApart) {
  // The line number is the largest allowed and the weight is high too, so that a value running
  // over into a neighbouring field would show.
  TextBlock b(TextBlock::kLineLimit - 1, true);
  b.SetWeight(65530);
  b.SetColumn(FollowOnColumn);
  b.SetMode('#');
  EXPECT_EQ(b.firstLine(), TextBlock::kLineLimit - 1);
  EXPECT_TRUE(b.startsGroup());
  EXPECT_EQ(b.weight(), 65530);
  EXPECT_EQ(b.column(), FollowOnColumn);
  EXPECT_EQ(b.mode(), '#');
  // The second round sets smaller values over larger ones. A setter that did not clear the old
  // value first would leave part of it behind.
  b.SetMode('*');
  b.SetColumn(0);
  b.SetWeight(1);
  EXPECT_EQ(b.mode(), '*');
  EXPECT_EQ(b.column(), 0);
  EXPECT_EQ(b.weight(), 1);
  EXPECT_EQ(b.firstLine(), TextBlock::kLineLimit - 1);
}

TEST(TextStoreSegmentedArray, HoldsEveryElementAcrossTheSegmentBorders) {
  // 300000 elements of eight bytes take 2.4 million bytes, more than the default budget of 1 MiB.
  Store s(64u << 20);
  SegmentedArray<std::uint64_t> a;
  const std::uint64_t n = 300000;  // past the growing segments and several full ones
  for (std::uint64_t i = 0; i < n; ++i) a.PushBack(MemoryOf(s.run), i * 7);
  ASSERT_EQ(a.size(), n);
  for (std::uint64_t i : std::vector<std::uint64_t>{0, 15, 16, 47, 48, 65519, 65520, 131055, 131056, n - 1})
    EXPECT_EQ(a[i], i * 7) << i;
  // This second pass runs after the last PushBack, so it also shows that growing the array left
  // the earlier elements as they were.
  for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(a[i], i * 7) << i;
}

TEST(TextStoreSegmentedArray, PlacesIndicesInTheirSegments) {
  struct Place {
    std::uint64_t index, segment, offset;
  };
  // Segment k holds 16 * 2^k elements up to k = 11 and begins at 16 * (2^k - 1), so index 48 opens
  // segment 2. From 65520 on every segment holds 65536: 131056 - 65520 = 65536 gives segment 13,
  // offset 0.
  const Place places[] = {{0, 0, 0},          {15, 0, 15},    {16, 1, 0},          {47, 1, 31},    {48, 2, 0},
                          {65519, 11, 32767}, {65520, 12, 0}, {131055, 12, 65535}, {131056, 13, 0}};
  for (const Place& p : places) {
    std::uint64_t segment = 0, offset = 0;
    SegmentTable::Locate(p.index, segment, offset);
    EXPECT_EQ(segment, p.segment) << p.index;
    EXPECT_EQ(offset, p.offset) << p.index;
  }
}

TEST(TextStoreReplaceBlockLines, TypedLinesTakeTheBlocksPlaceAndLeaveTheOthers) {
  Store s;
  OutputFileEntry& e = s.File(0);
  s.Append(0, "eins");
  AppendBlock(StoreOf(s.run), e, false);
  s.Append(0, "zwei");
  s.Append(0, "drei");
  // The typed lines go behind all lines of the file, so their range begins at the size before the
  // first of them and ends at the size after the last. Both values have to be taken around the
  // AppendLooseLine calls.
  std::uint64_t first = e.lines.size();
  AppendLooseLine(StoreOf(s.run), e, StoreText(StoreOf(s.run), "getippt"));
  ReplaceBlockLines(StoreOf(s.run), e, 0, first, e.lines.size());
  EXPECT_EQ(s.Lines(0, 0), (std::vector<std::string>{"getippt"}));
  EXPECT_EQ(s.Lines(0, 1), (std::vector<std::string>{"zwei", "drei"}));  // the last block keeps its end
  // The start is read again, because the array has grown by the line typed before.
  first = e.lines.size();
  AppendLooseLine(StoreOf(s.run), e, StoreText(StoreOf(s.run), "neu"));
  AppendLooseLine(StoreOf(s.run), e, StoreText(StoreOf(s.run), "neu"));
  ReplaceBlockLines(StoreOf(s.run), e, 1, first, e.lines.size());
  EXPECT_EQ(s.Lines(0, 1), (std::vector<std::string>{"neu", "neu"}));
  EXPECT_EQ(s.Lines(0, 0), (std::vector<std::string>{"getippt"}));
}

TEST(TextStoreAppendLine, EndsTheRunWhenTheBudgetIsUsedUp) {
  Store s(4096);
  const int exitCode = HaltCode(s.run, [&] {
    // No number equals the one before it, so nothing is shared. The strings alone need 2890 digits
    // and 1000 length bytes, 3890 in all, and with the entries for the lines the budget of 4096 is
    // used up before the loop ends.
    for (int i = 0; i < 1000; ++i) s.Append(0, std::to_string(i));
  });
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(s.console.ScreenUtf8(), "Zu wenig Speicher!");
  // The request that did not fit must not be counted as used.
  EXPECT_LE(MemoryUsed(s.run), 4096u);
}

}  // namespace
}  // namespace bausatz::testing
