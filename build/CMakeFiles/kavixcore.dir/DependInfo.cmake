
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/platform/bios.cpp" "CMakeFiles/kavixcore.dir/platform/bios.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/bios.cpp.o.d"
  "/work/main/platform/clock.cpp" "CMakeFiles/kavixcore.dir/platform/clock.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/clock.cpp.o.d"
  "/work/main/platform/console.cpp" "CMakeFiles/kavixcore.dir/platform/console.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/console.cpp.o.d"
  "/work/main/platform/cp437.cpp" "CMakeFiles/kavixcore.dir/platform/cp437.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/cp437.cpp.o.d"
  "/work/main/platform/dos_files.cpp" "CMakeFiles/kavixcore.dir/platform/dos_files.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/dos_files.cpp.o.d"
  "/work/main/platform/keyboard.cpp" "CMakeFiles/kavixcore.dir/platform/keyboard.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/keyboard.cpp.o.d"
  "/work/main/platform/video_memory.cpp" "CMakeFiles/kavixcore.dir/platform/video_memory.cpp.o" "gcc" "CMakeFiles/kavixcore.dir/platform/video_memory.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
