# skarvo_library(NAME [DEPS lib...] [PUBLIC_LIBS target...] [EXCLUDE source...])
# One shared library per folder, its sources found by glob (less those that
# a library of a subfolder builds, EXCLUDE). Component types
# register themselves from static initialisers; a shared library is loaded
# whole, so no type is dropped because nothing names it directly.
function(skarvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  if(EMSCRIPTEN)
    # The page has no shared libraries; see skarvo_link for the registrations.
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} SHARED ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  skarvo_link(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# skarvo_link(target PUBLIC|PRIVATE lib...): link project libraries.
function(skarvo_link target scope)
  if(EMSCRIPTEN)
    # Static archives: whole, or object files that only register types are dropped.
    foreach(lib ${ARGN})
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endforeach()
    return()
  endif()
  target_link_libraries(${target} ${scope} ${ARGN})
  # A library whose symbols nothing names still registers types content files use.
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
endfunction()

# skarvo_test(NAME SOURCES... DEPS lib...): a GoogleTest program registered with CTest.
function(skarvo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  skarvo_link(${name} PRIVATE ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE skarvo_test_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    SKARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SKARVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
