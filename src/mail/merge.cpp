// The merge into the mail file: its new contents opened as the target,
// the mail's own text copied in front of the new text and behind it.
#include "mail/mail.h"

namespace bausatz {

namespace {

// The bytes of the mail file's contents from `from` up to `to`, as they
// stand; false (reported) when they cannot be read.
bool CopyMailBytes(const MailParts& run, const std::string& source, FileOffset from, FileOffset to) {
  int error = ReadFileRange(source, from, to, [&](std::string_view bytes) { run.files.OutFile.WriteBytes(bytes); });
  if (error == 0) return true;
  run.files.OutFile.Abandon();
  ReportMailReadFailure(run, error);
  return false;
}

// Behind the new text, the mail file's old lines, each whole; false
// (reported) when they cannot be read.
bool CopyOldLines(const MailParts& run) {
  if (int error = run.files.InFile.OpenPath(MailContentsPath(run), EndMark::TrailingRun); error != 0) {
    ReportMailReadFailure(run, error);
    return false;
  }
  std::string line, ending;
  std::uint64_t skip = run.mail.layout.blockLines;  // the header block stands in front already
  for (bool first = true; run.files.InFile.ReadRawLine(line, ending); first = false) {
    if (first && StartsWithBom(line)) line.erase(0, kByteOrderMark.size());  // it stands at the start already
    if (skip > 0) {
      --skip;
      continue;
    }
    run.files.OutFile.WriteRawLine(line);
  }
  int error = run.files.InFile.Error();
  run.files.InFile.Close();
  if (error == 0) return true;
  ReportMailReadFailure(run, error);
  return false;
}

}  // namespace

// A mail file is never written in place while there is a way round it: its
// new contents go to the temporary file, which takes its place at the end
// of the run.
void OpenMergeTarget(const MailParts& run, bool lastMerge) {
  MailFile& mail = run.mail;
  // A mail file that lost all its lines with its header keeps the line end
  // it had before.
  int error = 0;
  std::string lineEnd = mail.lineEnd.empty() ? MailFileLineEnd(run, error) : mail.lineEnd;
  mail.lineEnd = lineEnd;
  std::string source = MailContentsPath(run);
  TextEnd end;
  MailLayout& layout = mail.layout;
  if (error == 0) error = MeasureTextEnd(source, end);
  if (error == 0) error = ScanMailLayout(run, source, end.length, layout);
  if (error != 0) {
    ReportMailReadFailure(run, error);
    return;
  }
  mail.length = end.length;
  // Only the mail file itself can take the text at its end in place, and
  // only the last merge: a later one reads what this one made. A signature
  // comes behind the text.
  bool appendHere = !run.options.PrependToMail && !mail.mailBase.Active() && lastMerge && layout.insertAt == end.length;
  OpenTemporaryFile(run, appendHere ? end.length : kNoAppend);
  if (run.report.StopFlag) return;
  run.files.OutFile.SetLineEnd(lineEnd);
  // The mail file keeps its encoding (a pure ASCII one takes the run's),
  // and a BOM stays at its very start.
  run.files.OutFile.ConvertLines(run.screen.TextEncoding,
                                 EncodingOf(MailEncoding(mail, source), run.screen.TextEncoding));
  if (run.options.PrependToMail) {
    // In front of the old text, behind the mail program's header block.
    if (layout.blockEnd > 0)
      CopyMailBytes(run, source, 0, layout.blockEnd);
    else if (mail.bom)
      run.files.OutFile.WriteBytes(kByteOrderMark);
    return;
  }
  if (!run.files.OutFile.AppendsInPlace() && !CopyMailBytes(run, source, 0, layout.insertAt)) return;
  // No line of the mail is glued to the text, and one empty line stands
  // between them.
  std::string before = layout.insertAt == end.length && !end.endsLine ? lineEnd : "";
  if (layout.blankNeeded) before += lineEnd;
  if (!before.empty()) run.files.OutFile.PutBeforeNextText(before);
}

bool CopyMailBehind(const MailParts& run) {
  if (run.options.PrependToMail) {
    if (CopyOldLines(run)) return true;
    run.files.OutFile.Abandon();
    return false;
  }
  // Behind appended text, the signature.
  const MailFile& mail = run.mail;
  return mail.layout.insertAt >= mail.length ||
         CopyMailBytes(run, MailContentsPath(run), mail.layout.insertAt, mail.length);
}

}  // namespace bausatz
