// Writes the check trailer at the end of the program file, replacing a
// trailer it already has: the last step of every change to the file (the
// build, an install, strip). Installed as bausatz-trailer.
// Usage: bausatz-trailer FILE | --help | --version
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/error_reasons.h"
#include "platform/program_file.h"

namespace {

void Report(const std::string& path, int error) {
  std::string_view reason = bausatz::ErrorReason(error);
  std::cerr << "bausatz-trailer: " << path << ": " << (reason.empty() ? "Fehler" : reason) << " (#" << error << ")\n";
}

// The new contents go into a file beside the old one, which they replace in
// one step with its permission bits: an interrupted run leaves the program
// as it was, and a running copy of it is not disturbed.
int Replace(const std::string& path, const std::string& bytes) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  std::string temp = path + ".trailer-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  int error = 0;
  for (std::size_t done = 0; error == 0 && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (error == 0 && fchmod(fd, st.st_mode & 07777) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}

constexpr const char* kUsage = "Aufruf: bausatz-trailer PROGRAMMDATEI | --help | --version\n";

void ShowHelp() {
  std::cout << "Aufruf: bausatz-trailer PROGRAMMDATEI\n"
               "Schreibt den Pr\xc3\xbc"
               "fwert ans Ende der Programmdatei von bausatz, nach strip\n"
               "oder install; einen Pr\xc3\xbc"
               "fwert, den sie schon hat, ersetzt er.\n"
               "  --help     diese Hilfe\n"
               "  --version  Version und Lizenz\n";
}

// The version is the program's own (BAUSATZ_VERSION, from its stored text).
void ShowVersion() {
  std::cout << "bausatz-trailer " BAUSATZ_VERSION
               "\n"
               "Copyright (c) 2026 the bausatz authors\n"
               "Lizenz: MIT (Expat). Freie Software, ohne jede Gew\xc3\xa4hrleistung.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view arg = argc == 2 ? argv[1] : "";
  if (arg == "--help") {
    ShowHelp();
    return 0;
  }
  if (arg == "--version") {
    ShowVersion();
    return 0;
  }
  // A file whose name begins with "-" is named as ./-name.
  if (arg.empty() || arg.front() == '-') {
    if (!arg.empty()) std::cerr << "bausatz-trailer: unbekannte Option \"" << arg << "\"\n";
    std::cerr << kUsage;
    return 2;
  }
  std::string path = argv[1];
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Report(path, errno);
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bausatz::HasValidTrailer(bytes)) bytes.resize(bytes.size() - bausatz::kTrailerSize);
  bytes += bausatz::MakeTrailer(bytes);
  if (int error = Replace(path, bytes); error != 0) {
    Report(path, error);
    return 1;
  }
  return 0;
}
