/*
 * Turns errno values into German words for messages and answers what a code means, so that callers
 * need not name errno constants themselves. The words come from a fixed table; the other functions
 * give or test single codes.
 */
#include "platform/error_reasons.h"

#include <cerrno>

namespace bausatz {

namespace {

struct Reason {
  int code;
  std::string_view words;
};

constexpr Reason kReasons[] = {
    {EPERM, "nicht erlaubt"},
    {ENOENT, "nicht vorhanden"},
    {EINTR, "unterbrochen"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Gerät nicht vorhanden"},
    {ENOMEM, "kein Speicher"},
    {EACCES, "keine Berechtigung"},
    {EBUSY, "belegt"},
    {EEXIST, "existiert schon"},
    {EXDEV, "anderes Dateisystem"},
    {ENODEV, "kein solches Gerät"},
    {ENOTDIR, "kein Verzeichnis"},
    {EISDIR, "ist ein Verzeichnis"},
    {EINVAL, "ungültiges Argument"},
    {ENFILE, "zu viele offene Dateien"},
    {EMFILE, "zu viele offene Dateien"},
    {ETXTBSY, "Programmdatei belegt"},
    {EFBIG, "Datei zu groß"},
    {ENOSPC, "kein Platz auf dem Datenträger"},
    {EROFS, "Dateisystem nur lesbar"},
    {EMLINK, "zu viele Verweise"},
    {EPIPE, "Empfänger geschlossen"},
    {ENAMETOOLONG, "Name zu lang"},
    {ELOOP, "zu viele symbolische Verweise"},
    {EOVERFLOW, "Wert zu groß"},
    {EDQUOT, "Kontingent erschöpft"},
};

}  // namespace

// The view points at a string literal and stays valid for the whole run. A code without an entry
// gives an empty view, which the caller has to expect.
std::string_view ErrorReason(int code) {
  for (const Reason& r : kReasons)
    if (r.code == code) return r.words;
  return {};
}

// ENOTDIR counts too: it comes when a file stands where the path needs a directory.
bool MeansNotFound(int code) { return code == ENOENT || code == ENOTDIR; }

int AccessDeniedCode() { return EACCES; }

int NameTakenCode() { return EEXIST; }

int FileShrankCode() { return EIO; }

// FileLock::Acquire returns this code when its wait runs out.
bool MeansHeldByOther(int code) { return code == EWOULDBLOCK; }

}  // namespace bausatz
