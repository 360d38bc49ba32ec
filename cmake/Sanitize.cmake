# -DSKARVO_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer. Undefined behaviour aborts, so a test that hits it
# fails instead of printing a line nobody reads.
# -DSKARVO_FUZZ=ON (clang) adds libFuzzer's coverage to the same build and the
# fuzz targets (scripts/fuzz.sh); the tests still link without libFuzzer's
# main, so one build serves the sanitizer pass and the fuzzers.
option(SKARVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SKARVO_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(SKARVO_SANITIZE OR SKARVO_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(SKARVO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot combine the function-type check with coverage in coroutines
    # ("Cannot represent a difference across sections"); the rest of UBSan stays.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
if(SKARVO_SANITIZE)
  # -O1 and line tables only: about half the compile time of -O2 -g, and the
  # reports still name file and line.
  add_compile_options(-O1 -g1)
endif()
