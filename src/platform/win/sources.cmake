# The Windows twin of the platform layer (Windows 10 and later, built with
# mingw-w64): the files that hold its system calls. The headers they
# implement are those of src/platform/. Names go to the system as UTF-16;
# the program starts at wmain (-municode), which hands main its arguments
# in UTF-8.
enable_language(C)
set(BAUSATZ_PLATFORM_TWIN_SOURCES
  src/platform/win/arena.cpp
  src/platform/win/clock.cpp
  src/platform/win/console_device.cpp
  src/platform/win/data_dir.cpp
  src/platform/win/directory_listings.cpp
  src/platform/win/error_reasons.cpp
  src/platform/win/file_bytes.cpp
  src/platform/win/file_identity.cpp
  src/platform/win/file_lock.cpp
  src/platform/win/file_names.cpp
  src/platform/win/key_records.cpp
  src/platform/win/line_reader.cpp
  src/platform/win/line_writer.cpp
  src/platform/win/locale.cpp
  src/platform/win/page_prefault.cpp
  src/platform/win/paths.cpp
  src/platform/win/program_file.cpp
  src/platform/win/replacement.cpp
  src/platform/win/signals.cpp
  src/platform/win/temp_files.cpp
  src/platform/win/terminal.cpp
  src/platform/win/text_end.cpp
  src/platform/win/win_text.cpp
  src/platform/win/windows_console.cpp)
set(BAUSATZ_PLATFORM_TWIN_ENTRY src/platform/win/wmain.c)
set(BAUSATZ_PLATFORM_TWIN_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
set(BAUSATZ_PLATFORM_TWIN_LINK_OPTIONS -static -municode -s)
