// The options of the run, as the command line gave them. The run order
// sets them at start-up; the services read them.
#pragma once

namespace bausatz {

struct Options {
  bool AutoStarred = false;        // /A; the menu and the single-block prompt switch it too
  bool ScreenOnly = false;         // /B
  bool HelpRequested = false;      // /? and /H
  bool VersionRequested = false;   // --version
  bool ShowMenu = true;            // not /K
  bool ExpandPlaceholders = true;  // not /M
  bool SearchPath = false;         // /P
  bool SelectFiles = false;        // /S
  bool PrependToMail = false;      // /V
  bool AskAll = false;             // /W
  // /U and /C: a pure ASCII definition file makes a UTF-8 or a CP437 run
  // (the later of the two on the command line counts).
  bool ForceUtf8 = false;
  bool ForceCp437 = false;
  // X, Y or Z with a mail file, else blank. A mail phase that finds no
  // header falls back to X.
  char MailMode = ' ';
};

}  // namespace bausatz
