# The POSIX twin of the platform layer: the files that hold its system
# calls. The headers they implement are those of src/platform/.
set(BAUSATZ_PLATFORM_TWIN_SOURCES
  src/platform/posix/file_identity.cpp
  src/platform/posix/paths.cpp)
