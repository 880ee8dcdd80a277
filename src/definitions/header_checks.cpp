// The checks that keep a header line from naming a file that must not be
// written: a name with a control character, and the files the run reads.
#include "definitions/definitions.h"

namespace bausatz {

namespace {

// A tab reaches a name only inside double quotes, where it is allowed.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

}  // namespace

bool RefuseControlCharacter(const DefinitionParts& run, std::string_view name) {
  bool any = false;
  std::string shown(name);
  for (char& c : shown) {
    if (IsControl(static_cast<unsigned char>(c))) {
      c = '?';  // the message shows no control character itself
      any = true;
    }
  }
  if (any)
    ReportError(run.report, -1,
                "Dateiname " + Quoted(shown) + Local(run.screen, " enth\x84lt ein Steuerzeichen!"));  // enthält
  return any;
}

void NoteProtectedFiles(const DefinitionParts& run) {
  std::vector<ProtectedFile>& files = run.definitions.protectedFiles;
  files.clear();
  auto note = [&](const std::string& diskPath, const char* what) {
    if (std::optional<FileIdentity> id = IdentityOfPath(diskPath)) files.push_back({*id, what});
  };
  note(run.files.InFile.Path(), " ist die Definitionsdatei!");
  if (run.options.MailMode == 'Y' || run.options.MailMode == 'Z')
    note(DiskPath(MacroFileName(run)), " ist die Makrodatei!");
  if (run.options.MailMode != ' ') note(MailFilePath(run), " ist die Mail-Datei!");
}

bool RefuseProtectedFile(const DefinitionParts& run, std::string_view typed, std::string_view name) {
  const std::vector<ProtectedFile>& files = run.definitions.protectedFiles;
  if (files.empty()) return false;
  // The name resolved as its file will be opened; not there yet: none of them.
  std::optional<FileIdentity> id =
      IdentityOfPath(DiskPath(typed, &run.files.listings, run.screen.TextEncoding, LastComponent::Exact));
  if (!id) return false;
  for (const ProtectedFile& p : files) {
    if (p.identity == *id) {
      ReportError(run.report, -1, "Ausgabedatei " + Quoted(name) + p.what);
      return true;
    }
  }
  return false;
}

}  // namespace bausatz
