// The look-up tables of the placeholders' names, the months and the
// weekdays: decoded from the stored texts at start-up, read by record.
#include <algorithm>

#include "macros/macros.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

std::string_view Record(const unsigned char* table, std::size_t width, int index) {
  const unsigned char* rec = table + static_cast<std::size_t>(index) * (width + 1);
  return {reinterpret_cast<const char*>(rec + 1), std::min<std::size_t>(rec[0], width)};
}

}  // namespace

void DecodeNameTables(const MacroParts& run) {
  AssignTable(run.macros.PlaceholderNames,
              StoredText(run.screen, texts::kPlaceholderNames, texts::kPlaceholderNamesKey));
  AssignTable(run.macros.MonthNames, StoredText(run.screen, texts::kMonthNames, texts::kMonthNamesKey));
  AssignTable(run.macros.WeekdayNames, StoredText(run.screen, texts::kWeekdayNames, texts::kWeekdayNamesKey));
}

std::string_view PlaceholderName(const MacroParts& run, int index) {
  return Record(run.macros.PlaceholderNames.data(), 4, index - 1);
}

std::string_view MonthName(const MacroParts& run, int month) {
  return Record(run.macros.MonthNames.data(), 9, month - 1);
}

std::string_view WeekdayName(const MacroParts& run, int day) { return Record(run.macros.WeekdayNames.data(), 10, day); }

}  // namespace bausatz
