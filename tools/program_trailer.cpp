// Build-time tool: appends the check trailer to the finished program file,
// replacing a trailer it already has. Usage: program_trailer FILE
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/program_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: program_trailer FILE\n";
    return 1;
  }
  std::string bytes;
  {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::cerr << "program_trailer: cannot read " << argv[1] << "\n";
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bausatz::HasValidTrailer(bytes)) bytes.resize(bytes.size() - bausatz::kTrailerSize);
  bytes += bausatz::MakeTrailer(bytes);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
