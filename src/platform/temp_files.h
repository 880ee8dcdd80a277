// The run's temporary files and in-place rewrites, as the signal path sees
// them: a few fixed slots of plain bytes that a handler may read, kept by
// the twin with the saved terminal in the one object the handlers see.
//
// A slot is one of
//  - a temporary file: removed when the run ends by a signal;
//  - an in-place rewrite: the old contents wait in a backup file; on a
//    signal they are copied back over the target and the backup removed;
//  - an append in place: on a signal the target is cut back to where the
//    append began, and the end marks (1A hex) it overwrote are put back.
// Owners register before they change anything on disk and release the
// slot when the change is committed or rolled back.
#pragma once

#include <string>

#include "platform/file_types.h"

namespace bausatz {

constexpr int kNoTempSlot = -1;

// The slot, or kNoTempSlot when the path is too long or every slot is
// taken (the caller then must not rely on the signal path).
int RegisterTempFile(const std::string& path);
int RegisterInPlaceRewrite(const std::string& target, const std::string& backup);
// The append writes from appendFrom on; the bytes from there to oldLength
// were end marks.
int RegisterInPlaceAppend(const std::string& target, FileOffset oldLength, FileOffset appendFrom);
void ReleaseTempSlot(int slot);
// Undoes one registered change outside the signal path and frees the slot:
// false when the old contents could not be put back (an in-place
// rewrite's backup then stays).
bool UndoTempSlot(int slot);

// Undoes every registered change: async-signal-safe (open, read, write,
// ftruncate, close, unlink only). Called from the fatal-signal path.
void UndoTempFilesFromSignal() noexcept;

}  // namespace bausatz
