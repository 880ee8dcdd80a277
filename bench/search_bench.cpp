// Times one search key on the browse screen: a group of many alternatives
// shown with #, the key S, a text that only the last alternative holds,
// and Enter. The run goes over the in-memory screen with scripted keys; the
// time is from the moment Enter is read to the next read of a key, so it
// holds the search and the drawing of the block it found. Prints the
// median of the runs in milliseconds.
//
// Usage: search_bench [ALTERNATIVES] [RUNS] [utf8]
// With utf8 the definition file is UTF-8 (a byte-order mark and an umlaut
// in every line), which makes a UTF-8 run.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run.h"

namespace {

using Clock = std::chrono::steady_clock;

// The scripted keys, with the moment each read began and returned.
class TimedConsole : public bausatz::MemoryConsole {
 public:
  struct Read {
    Clock::time_point called, returned;
    int code;
  };
  std::vector<Read> reads;

 protected:
  int NextKey() override {
    Clock::time_point called = Clock::now();
    int code = MemoryConsole::NextKey();
    reads.push_back({called, Clock::now(), code});
    return code;
  }
};

void WriteDefinition(const std::string& path, long alternatives, bool utf8) {
  std::ofstream out(path, std::ios::binary);
  const char* umlaut = utf8 ? "\xC3\xB6" : "\x94";  // ö
  if (utf8) out << "\xEF\xBB\xBF";
  out << "suche.txt\r\n";
  for (long i = 0; i < alternatives; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "Alternative %07ld mit einer Zeile gew%shnlichen Textes", i, umlaut);
    out << "_? #\r\n" << line << "\r\n";
    if (i + 1 == alternatives) out << "Die Nadel im Heuhaufen\r\n";
  }
  out << "_!\r\nEnde\r\n";
}

// One run: S, the search text, Enter, then Enter to take the block found.
double SearchMilliseconds(const std::string& definition) {
  TimedConsole console;
  for (char c : std::string("Snadel im heu\r\r")) console.PushKey(static_cast<unsigned char>(c));
  bausatz::Run run(console);
  run.setup.programPath = "bausatz";
  int code = bausatz::RunProgram(run, {definition, "/K"});
  // The first Enter ends the search text; the next read follows the
  // search.
  std::size_t enter = 0;
  while (enter < console.reads.size() && console.reads[enter].code != '\r') ++enter;
  if (code != 0 || enter + 1 >= console.reads.size()) {
    std::fprintf(stderr, "search_bench: the run ended with %d before the search\n", code);
    std::exit(1);
  }
  std::ifstream produced("suche.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(produced)), std::istreambuf_iterator<char>());
  if (text.find("Nadel im Heuhaufen") == std::string::npos) {
    std::fprintf(stderr, "search_bench: the search did not find the last alternative\n");
    std::exit(1);
  }
  std::chrono::duration<double, std::milli> took = console.reads[enter + 1].called - console.reads[enter].returned;
  return took.count();
}

}  // namespace

int main(int argc, char** argv) {
  long alternatives = argc > 1 ? std::atol(argv[1]) : 100000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  bool utf8 = argc > 3 && std::string(argv[3]) == "utf8";
  char dir[] = "/tmp/bausatz-search-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  std::string definition = std::string(dir) + "/suche.dat";
  WriteDefinition(definition, alternatives, utf8);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(SearchMilliseconds("suche.dat"));
  std::sort(times.begin(), times.end());
  std::printf("%.3f\n", times[times.size() / 2]);
  unlink(definition.c_str());
  unlink((std::string(dir) + "/suche.txt").c_str());
  rmdir(dir);
  return 0;
}
