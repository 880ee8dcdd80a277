// Selection and output: the file menu, the choice of blocks, the writing
// of the output files with their columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/definitions.h"
#include "mail/mail.h"
#include "platform/file_types.h"
#include "platform/fixed_string.h"
#include "platform/random.h"
#include "store/store.h"

namespace bausatz {

// The browse screen's state after a key. Two bits say what follows: a
// weighted pick of the alternative, and the screen shown again.
enum BrowseStateValue : std::uint8_t {
  StatePicks = 0x40,
  StateShowsAgain = 0x80,
  StateFirst = 0x04,
  StateShowAgain = StateShowsAgain,
  StateSearch = StateShowsAgain | 0x01,
  StatePropose = StateShowsAgain | StatePicks,
  StateRandom = StatePicks,
  StateAccept = 0x01,
  StateSkip = 0x02,
  StateOwnText = 0x03,
};

// The start column of a group that is not laid out in columns. Columns
// that follow on from others are computed without bound, so this lies
// beyond any of them.
constexpr std::uint64_t NoGroupColumn = UINT64_MAX;

// No line of a block.
constexpr std::uint64_t NoPageLine = UINT64_MAX;

struct ColumnEntry {
  LineRange lines;
  std::uint64_t column;
};

struct OutputState {
  bool ClearFiles = false;
  // Menu.
  std::int64_t MenuCursor = 3;
  std::int64_t MenuLastIndex = 2;
  std::int64_t MenuItemIndex = 2;
  int MenuLinesShown = 0;
  int menuHeaderRows = 2;  // the rows the two header lines take
  bool ListStarted = false;
  OutputFileEntry* menuEntry = nullptr;  // the entry ShowMenuItem draws
  // Production.
  std::uint64_t GroupColumn = NoGroupColumn;
  std::uint64_t NextColumn = 0;
  std::uint64_t RowHeight = 0;
  std::uint64_t FileScreenLines = 0;
  std::uint64_t BlockLinesShown = 0;
  bool ContinueRun = true;
  std::vector<ColumnEntry> PendingColumns;
  OutputFileEntry* currentFile = nullptr;
  // For the summary at the end: the files whose new contents took their
  // place (in mail mode: whose text went into the mail file), and those
  // due that were not produced (Esc ended the run early).
  std::vector<const OutputFileEntry*> writtenFiles;
  std::vector<const OutputFileEntry*> leftOutFiles;
  // Choice.
  std::uint64_t GroupWeightTotal = 0;
  std::uint64_t FirstInteractiveBlock = NoBlock;
  std::uint64_t groupEnd = 0;  // the ring of the group being chosen: currentGroup up to here
  std::uint8_t BrowseState = StateFirst;
  Str255 SearchText;
  bool SearchActive = false;
  std::uint64_t MatchWeightTotal = 0;
  // A block taller than the screen is shown a page at a time on the browse
  // screen and with the single-block prompt: the first line of the page,
  // and the page's lines (0 while the block is shown whole).
  std::uint64_t pageTop = 0;
  std::uint64_t pageLines = 0;
  // The block's line that a search found: the next display shows the page
  // from it (the first page when the line is on it).
  std::uint64_t pageMatch = NoPageLine;
};

// The parts of the run the selection and the production of the files use:
// all but how the run was set up.
struct OutputParts : DefinitionParts {
  template <class Parts>
  OutputParts(Parts&& p) : DefinitionParts(p), options(p.options), mail(p.mail), random(p.random), output(p.output) {}

  Options& options;  // the menu and the block prompt switch /S and /A
  MailFile& mail;
  RandomGenerator& random;
  OutputState& output;
};

void RunSelection(const OutputParts& run);
// The file menu, its cursor at first on the header's entry at
// startPosition (1-based); the key that ended it.
int RunFileMenu(const OutputParts& run, std::uint64_t startPosition);
void ShowYesNo(const OutputParts& run, bool flag);

// Whether producing the files due would ask on the screen: a fixed block
// shown with its prompt, or a group with an alternative for the browse
// screen, by the rules the choice uses.
bool FilesWouldAsk(const OutputParts& run);
void SeedGenerator(const OutputParts& run);
void ProduceBlocks(const OutputParts& run, OutputFileEntry& entry);
// Chooses the block of the group at the file's currentGroup, which ends
// at groupEnd, and writes it.
std::uint8_t ChooseBlock(const OutputParts& run, OutputFileEntry& entry, std::uint64_t groupEnd);
void PickWeighted(const OutputParts& run, OutputFileEntry& entry);
// How SearchBlocks walks the ring: the whole group once, its first match
// from the cursor on taken and the matches' weights added up; or from the
// cursor to the next match forward or backward.
enum class SearchMode : std::uint8_t { WholeGroup, Forward, Backward };
std::uint64_t SearchBlocks(const OutputParts& run, std::uint64_t cursor, SearchMode mode);
bool EnterOwnText(const OutputParts& run, OutputFileEntry& entry, std::uint64_t block);

void ProduceOutputFiles(const OutputParts& run);
// The lines that stay on the screen at the end of the run: the files
// written (or emptied) and left out, and in mail modes the mail and macro
// files changed. Nothing under /B or when nothing was written.
void ShowSummary(const OutputParts& run, bool mailChanged, bool macroChanged);
void WriteBlock(const OutputParts& run, const LineRange& lines, bool preview, bool emit);
// The text of a block line as the screen shows it: a tab as eight blanks.
std::string TabsExpanded(std::string_view text);
// One row of a block at the group's column, cut to the 80-column layout
// with "»" at its edge, in the current attribute; the line is ended.
void ShowBlockRow(const OutputParts& run, std::string shown);
// Shows the block to choose (highlighted) above a prompt that takes
// promptRows rows: whole when both fit the screen, as WriteBlock's preview
// does; else the page from pageTop, or from pageMatch once, kept within the
// block, and below it a line that says how many lines follow.
// BlockLinesShown: the rows written.
void ShowBlockToChoose(const OutputParts& run, const LineRange& lines, int promptRows);
// PgDn or PgUp (scan code) while a block is shown a page at a time: the
// page moves by its height, within the block. False for any other key, and
// while the block is shown whole.
bool TurnPage(const OutputParts& run, unsigned char scan);
void FlushColumns(const OutputParts& run);
bool FileDisplayOn(const OutputParts& run, const OutputFileEntry& entry);

}  // namespace bausatz
