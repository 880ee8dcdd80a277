// German words for the common Win32 error codes (which are the DOS
// numbers for the oldest of them).
#include "platform/error_reasons.h"

#include <windows.h>

#include "platform/win/win_text.h"

namespace bausatz {

namespace {

// Turns Win32 error codes into German words for messages and answers what a code means to callers
// that must not know the platform's numbers. ErrorReason searches a constant table; the functions
// after it name single codes or test for them, without using the table. Nothing here keeps state
// or calls the system, so the code must be fetched beforehand.
struct Reason {
  int code;
  std::string_view words;
};

// The order is free, since the search compares every entry until one fits; of two entries with the
// same code only the first would be found.
constexpr Reason kReasons[] = {
    {ERROR_INVALID_FUNCTION, "ungültige Funktion"},
    {ERROR_FILE_NOT_FOUND, "nicht vorhanden"},
    {ERROR_PATH_NOT_FOUND, "Pfad nicht vorhanden"},
    {ERROR_TOO_MANY_OPEN_FILES, "zu viele offene Dateien"},
    {ERROR_ACCESS_DENIED, "keine Berechtigung"},
    {ERROR_INVALID_HANDLE, "ungültige Kennung"},
    {ERROR_NOT_ENOUGH_MEMORY, "kein Speicher"},
    {ERROR_OUTOFMEMORY, "kein Speicher"},
    {ERROR_INVALID_DRIVE, "Laufwerk nicht vorhanden"},
    {ERROR_NOT_SAME_DEVICE, "anderes Laufwerk"},
    {ERROR_WRITE_PROTECT, "schreibgeschützt"},
    {ERROR_NOT_READY, "Laufwerk nicht bereit"},
    {ERROR_WRITE_FAULT, "Schreibfehler"},
    {ERROR_READ_FAULT, "Lesefehler"},
    {ERROR_SHARING_VIOLATION, "von einem anderen Prozess belegt"},
    {ERROR_LOCK_VIOLATION, "gesperrt"},
    {ERROR_HANDLE_DISK_FULL, "kein Platz auf dem Datenträger"},
    {ERROR_NOT_SUPPORTED, "nicht unterstützt"},
    {ERROR_BAD_NETPATH, "Netzwerkpfad nicht gefunden"},
    {ERROR_FILE_EXISTS, "existiert schon"},
    {ERROR_INVALID_PARAMETER, "ungültiges Argument"},
    {ERROR_BROKEN_PIPE, "Empfänger geschlossen"},
    {ERROR_DISK_FULL, "kein Platz auf dem Datenträger"},
    {ERROR_INVALID_NAME, "ungültiger Name"},
    {ERROR_DIR_NOT_EMPTY, "Verzeichnis nicht leer"},
    {ERROR_BUSY, "belegt"},
    {ERROR_ALREADY_EXISTS, "existiert schon"},
    {ERROR_FILENAME_EXCED_RANGE, "Name zu lang"},
    {ERROR_DIRECTORY, "kein Verzeichnis"},
    {ERROR_CANT_RESOLVE_FILENAME, "zu viele symbolische Verweise"},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, "ersetzte Datei nicht entfernbar"},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, "neue Datei nicht verschiebbar"},
    {ERROR_NOT_ENOUGH_QUOTA, "Kontingent erschöpft"},
    {ERROR_HANDLE_EOF, "Dateiende erreicht"},
    {336, "ist ein Verzeichnis"},  // ERROR_DIRECTORY_NOT_SUPPORTED
};

}  // namespace

// The view points at a string literal and so stays valid; a code without an entry gives an empty
// view.
std::string_view ErrorReason(int code) {
  for (const Reason& r : kReasons)
    if (r.code == code) return r.words;
  return {};
}

// Two codes, because Windows tells a missing last name (2) from a missing folder on the way to it
// (3).
bool MeansNotFound(int code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

int AccessDeniedCode() { return ERROR_ACCESS_DENIED; }

// CreateFileW with CREATE_NEW reports this code for a taken name; CreateDirectoryW reports
// ERROR_ALREADY_EXISTS instead, which does not equal it.
int NameTakenCode() { return ERROR_FILE_EXISTS; }

// ReadFileRange returns this code when a read gives no bytes before the range's end.
int FileShrankCode() { return win::kErrorFileShrank; }

bool MeansHeldByOther(int code) { return code == ERROR_LOCK_VIOLATION; }  // the lock's answer (file_lock.cpp)

}  // namespace bausatz
