// The text store: heap strings of exact size, the sharing of equal texts
// by AppendLine, and the two link fields through which AppendBlock grows
// a chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/run.h"
#include "support/store_dump.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A run without start-up, with three output files that have one block each.
struct Store {
  explicit Store(std::uint64_t budget = 1u << 20) : run(console, budget) {
    OutputFileEntry** link = &run.store.OutputFileList;
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
      NewOutputFileEntry(run, *link);
      NewHeapString(run, (*link)->name, name);
      AppendBlock(run, (*link)->firstGroup, (*link)->currentGroup, true);
      link = &(*link)->next;
    }
  }
  OutputFileEntry& File(int index) {
    OutputFileEntry* e = run.store.OutputFileList;
    while (index-- > 0) e = e->next;
    return *e;
  }
  void Append(int file, const std::string& text) {
    OutputFileEntry& e = File(file);
    AppendLine(run, e.currentGroup->lines, e.lastLine, text);
  }
  MemoryConsole console;
  bausatz::Run run;
};

struct Stored {
  int file;
  std::string text;
};

struct SharingCase {
  const char* what;
  std::vector<Stored> lines;
  std::string dump;
};

TEST(TextStoreAppendLine, SharesAHeapStringOnlyWithTheTextStoredLast) {
  const std::string files = "FILE A.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n";
  const std::string tail =
      "FILE B.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n"
      "FILE C.TXT abbr= desc=\"\" mark= \nG1\n B mode=  w=1 col=-\n";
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
    Store s;
    for (const Stored& l : c.lines) s.Append(l.file, Cp(l.text));
    EXPECT_EQ(DumpStore(s.run), c.dump) << c.what;
  }
}

TEST(TextStoreAppendLine, KeepsLinesInOrderWithTheTailOnTheLast) {
  Store s;
  for (const char* text : {"eins", "zwei", "drei"}) s.Append(0, text);
  OutputFileEntry& e = s.File(0);
  std::vector<std::string> texts;
  for (const TextLine* l = e.currentGroup->lines; l != nullptr; l = l->next) texts.emplace_back(View(l->text));
  EXPECT_EQ(texts, (std::vector<std::string>{"eins", "zwei", "drei"}));
  EXPECT_EQ(e.lastLine->next, nullptr);
  EXPECT_EQ(View(e.lastLine->text), "drei");
}

TEST(TextStoreNewHeapString, TakesExactlyItsLengthAndOneByte) {
  Store s;
  for (std::size_t length : {0u, 1u, 200u, 254u}) {
    std::uint64_t before = s.run.store.arena.Used();
    HeapString* h = nullptr;
    NewHeapString(s.run, h, std::string(length, 'x'));
    EXPECT_EQ(s.run.store.arena.Used() - before, length + 1) << length;
    EXPECT_EQ(h->length, length);
    EXPECT_EQ(View(h), std::string(length, 'x'));
  }
}

// 255 characters of a UTF-8 line may take up to 1020 bytes.
TEST(TextStoreNewHeapString, From255BytesOnTakesThreeBytesOfLength) {
  Store s;
  for (std::size_t length : {255u, 256u, 1020u}) {
    std::uint64_t before = s.run.store.arena.Used();
    HeapString* h = nullptr;
    NewHeapString(s.run, h, std::string(length, 'x'));
    EXPECT_EQ(s.run.store.arena.Used() - before, length + 3) << length;
    EXPECT_EQ(View(h), std::string(length, 'x'));
  }
}

TEST(TextStoreAppendBlock, OnAnEmptyChainSetsHeadAndTail) {
  Store s;
  TextBlock* head = nullptr;
  TextBlock* tail = nullptr;
  AppendBlock(s.run, head, tail, false);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(tail, head);
  EXPECT_EQ(head->lines, nullptr);
  EXPECT_EQ(head->nextAlternative, nullptr);
  EXPECT_EQ(head->nextGroup, nullptr);
}

TEST(TextStoreAppendBlock, OnAChainChangesOnlyTheChosenLinkOfTheOldTailAndTheTail) {
  for (bool viaGroup : {true, false}) {
    Store s;
    TextBlock* head = nullptr;
    TextBlock* tail = nullptr;
    AppendBlock(s.run, head, tail, true);
    TextBlock* first = head;
    AppendBlock(s.run, head, tail, viaGroup);
    EXPECT_EQ(head, first) << viaGroup;
    ASSERT_NE(tail, first) << viaGroup;
    EXPECT_EQ(first->nextGroup, viaGroup ? tail : nullptr) << viaGroup;
    EXPECT_EQ(first->nextAlternative, viaGroup ? nullptr : tail) << viaGroup;
    EXPECT_EQ(tail->nextGroup, nullptr);
    EXPECT_EQ(tail->nextAlternative, nullptr);
  }
}

TEST(TextStoreAppendLine, EndsTheRunWhenTheBudgetIsUsedUp) {
  Store s(4096);
  int exitCode = -1;
  try {
    for (int i = 0; i < 1000; ++i) s.Append(0, std::to_string(i));
  } catch (const ProgramHalt& halt) {
    exitCode = halt.exitCode;
  }
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(s.console.ScreenUtf8(), "Zu wenig Speicher!");
  EXPECT_LE(s.run.store.arena.Used(), 4096u);
}

}  // namespace
}  // namespace bausatz::testing
