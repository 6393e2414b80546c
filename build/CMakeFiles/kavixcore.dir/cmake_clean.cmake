file(REMOVE_RECURSE
  "CMakeFiles/kavixcore.dir/platform/bios.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/bios.cpp.o.d"
  "CMakeFiles/kavixcore.dir/platform/clock.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/clock.cpp.o.d"
  "CMakeFiles/kavixcore.dir/platform/console.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/console.cpp.o.d"
  "CMakeFiles/kavixcore.dir/platform/cp437.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/cp437.cpp.o.d"
  "CMakeFiles/kavixcore.dir/platform/dos_files.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/dos_files.cpp.o.d"
  "CMakeFiles/kavixcore.dir/platform/keyboard.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/keyboard.cpp.o.d"
  "CMakeFiles/kavixcore.dir/platform/video_memory.cpp.o"
  "CMakeFiles/kavixcore.dir/platform/video_memory.cpp.o.d"
  "libkavixcore.a"
  "libkavixcore.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kavixcore.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
