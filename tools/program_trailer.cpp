// Writes the check trailer at the end of the program file, replacing a
// trailer it already has: the last step of every change to the file (the
// build, an install, strip). Installed as bausatz-trailer.
// Usage: bausatz-trailer FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Aufruf: bausatz-trailer PROGRAMMDATEI\n"
                 "Schreibt den Pr\xc3\xbc"
                 "fwert ans Ende der Programmdatei (nach strip oder install).\n";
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
