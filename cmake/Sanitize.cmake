# -DSKARVO_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer. Undefined behaviour aborts, so a test that hits it
# fails instead of printing a line nobody reads.
option(SKARVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SKARVO_SANITIZE)
  # -O1 and line tables only: about half the compile time of -O2 -g, and the
  # reports still name file and line.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
