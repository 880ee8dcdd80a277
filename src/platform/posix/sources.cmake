# The POSIX twin of the platform layer: the files that hold its system
# calls. The headers they implement are those of src/platform/.
set(BAUSATZ_PLATFORM_TWIN_SOURCES
  src/platform/posix/arena.cpp
  src/platform/posix/clock.cpp
  src/platform/posix/data_dir.cpp
  src/platform/posix/directory_listings.cpp
  src/platform/posix/error_reasons.cpp
  src/platform/posix/file_bytes.cpp
  src/platform/posix/file_identity.cpp
  src/platform/posix/file_lock.cpp
  src/platform/posix/file_names.cpp
  src/platform/posix/file_place.cpp
  src/platform/posix/line_reader.cpp
  src/platform/posix/line_writer.cpp
  src/platform/posix/locale.cpp
  src/platform/posix/page_prefault.cpp
  src/platform/posix/paths.cpp
  src/platform/posix/program_file.cpp
  src/platform/posix/replacement.cpp
  src/platform/posix/screen_signals.cpp
  src/platform/posix/signal_state.cpp
  src/platform/posix/signals.cpp
  src/platform/posix/temp_files.cpp
  src/platform/posix/terminal.cpp
  src/platform/posix/terminal_repaint.cpp
  src/platform/posix/text_end.cpp)
