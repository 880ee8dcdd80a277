// Key prompts, the cancel question, line input and the erasing of lines
// shown before (the plain writes are the screen's, base/screen.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/screen.h"
#include "platform/fixed_string.h"

namespace bausatz {

// Console output and prompts.
// Shows the prompt, reads one key (a to z upper-cased, 0 for an extended
// key whose scan code the next read gives) and clears the prompt's row.
// With key 0 the prompt is plain text, else a stored text with its key.
unsigned char PromptKey(Screen& screen, std::string_view prompt);
unsigned char PromptKey(Screen& screen, const unsigned char* scrambled, std::uint16_t key);
// One key from the keyboard, as PromptKey reads it, without a prompt.
unsigned char ReadKey(Screen& screen);
// Whether the key just read (0) was the screen's resize: its scan code
// kScanResize comes with the next ReadKey.
bool ResizeKeyPending(const Screen& screen);
void WaitForKey(Screen& screen);
// The prompt (plain text) is written first, on the input's row; Ctrl-C
// there asks the cancel question and then writes prompt and text again.
void ReadInputLine(Screen& screen, Str255& text, std::uint8_t width, std::uint64_t& lineCount,
                   std::string_view prompt = {});
// Ctrl-C was read: asks on the cursor's line (cleared first) whether to
// cancel the screen without writing. J throws RunCancelled; N or Esc clear
// the question and give back, the cursor at column 1 of that row.
void AskCancel(Screen& screen);
void EraseLinesUp(Screen& screen, std::uint64_t count, std::uint8_t column);
// A screen that is to draw more than its start-up lines needs a screen of
// kMinColumns: on a narrower one it says so and ends with exit code 1.
void RequireWidth(Screen& screen);

}  // namespace bausatz
