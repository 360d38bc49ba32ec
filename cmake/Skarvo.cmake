# skarvo_library(NAME [DEPS lib...] [PUBLIC_LIBS target...] [PRIVATE_LIBS target...]
#                [SOURCES source...] [EXCLUDE source...] [EXTRA source...])
# One shared library per folder, its sources found by glob (less EXCLUDE,
# paths relative to the folder) or listed as SOURCES; EXTRA adds sources from
# elsewhere (the web build's pieces in platform/web). Component types
# register themselves from static initialisers; a shared library is loaded
# whole, so no type is dropped because nothing names it directly.
function(skarvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;SOURCES;EXCLUDE;EXTRA" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(ARG_EXCLUDE)
    list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  foreach(extra ${ARG_EXTRA})
    cmake_path(ABSOLUTE_PATH extra BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND sources ${extra})
  endforeach()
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
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        # A bundle of archives (platform): each is linked whole already.
        target_link_libraries(${target} ${scope} ${lib})
      else()
        target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
      endif()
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

# skarvo_write_layers(file): the libraries of SKARVO_LAYERS in order with their
# sources and the project libraries they link, for the layering test.
#   layer NAME / source NAME PATH / link NAME LIBRARY
function(skarvo_write_layers path)
  set(out "")
  foreach(target ${SKARVO_LAYERS})
    if(NOT TARGET ${target})
      continue()
    endif()
    string(APPEND out "layer ${target}\n")
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
      string(APPEND out "source ${target} ${source}\n")
    endforeach()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(lib ${links})
      if(lib MATCHES "^\\$<LINK_LIBRARY:[A-Z_]+,(.+)>$")
        set(lib ${CMAKE_MATCH_1})
      endif()
      if(lib IN_LIST SKARVO_LAYERS)
        string(APPEND out "link ${target} ${lib}\n")
      endif()
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${path} CONTENT "${out}")
endfunction()
