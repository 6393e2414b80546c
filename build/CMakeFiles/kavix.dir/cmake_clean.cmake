file(REMOVE_RECURSE
  "CMakeFiles/kavix.dir/app/main.cpp.o"
  "CMakeFiles/kavix.dir/app/main.cpp.o.d"
  "kavix"
  "kavix.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kavix.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
