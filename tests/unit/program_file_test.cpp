// The check trailer of the program file: made by the build tool's routine,
// checked at start-up by streaming the file, and any changed byte caught.
#include "platform/program_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

std::string Body(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

struct TrailerCase {
  std::size_t size;     // around the sizes the reading steps over
  std::size_t changed;  // the byte changed after the trailer was made; npos for none
  bool valid;
};

TEST(ProgramFile, TrailerMatchesItsBytesAndCatchesAnyChangedByte) {
  constexpr std::size_t kNone = std::string::npos;
  const TrailerCase cases[] = {
      {0, kNone, true},
      {1, kNone, true},
      {31, kNone, true},
      {65536, kNone, true},
      {65535, kNone, true},
      {65537, kNone, true},
      {65566, kNone, true},
      {300001, kNone, true},
      {300001, 0, false},
      {300001, 65536, false},
      {300001, 299999, false},
      {300001, 300000, false},
      {300001, 300001 + 20, false},
      {65536, 65535, false},
      {7, 6, false},
  };
  for (const TrailerCase& c : cases) {
    std::string bytes = Body(c.size);
    bytes += MakeTrailer(bytes);
    ASSERT_EQ(bytes.size(), c.size + kTrailerSize);
    if (c.changed != kNone) bytes[c.changed] = static_cast<char>(bytes[c.changed] ^ 0x20);
    EXPECT_EQ(HasValidTrailer(bytes), c.valid) << c.size << " " << c.changed;
    TempDir dir;
    dir.Write("bausatz", bytes);
    EXPECT_EQ(VerifyProgramFile(dir.File("bausatz")), c.valid) << c.size << " " << c.changed;
  }
}

TEST(ProgramFile, AFileWithoutTrailerOrMissingFails) {
  TempDir dir;
  dir.Write("kurz", "BAUSATZ-CHECK:");
  dir.Write("ohne", Body(100000));
  EXPECT_FALSE(VerifyProgramFile(dir.File("kurz")));
  EXPECT_FALSE(VerifyProgramFile(dir.File("ohne")));
  EXPECT_FALSE(VerifyProgramFile(dir.File("fehlt")));
  EXPECT_FALSE(VerifyProgramFile(dir.path()));  // a directory cannot be read
}

}  // namespace
}  // namespace bausatz::testing
