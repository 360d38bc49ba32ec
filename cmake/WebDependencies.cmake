# The web build (emscripten). Header-only Debian libraries are reached through
# a folder of links: -I/usr/include would pull in the host's C library headers.
set(SKARVO_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${SKARVO_WEB_INCLUDE} ${SKARVO_WEB_INCLUDE}/stb)
file(CREATE_LINK /usr/include/nlohmann ${SKARVO_WEB_INCLUDE}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/tiny_gltf.h ${SKARVO_WEB_INCLUDE}/tiny_gltf.h SYMBOLIC)
file(GLOB stb_headers /usr/include/stb/*.h)
foreach(header ${stb_headers})
  get_filename_component(header_name ${header} NAME)
  file(CREATE_LINK ${header} ${SKARVO_WEB_INCLUDE}/stb/${header_name} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${SKARVO_WEB_INCLUDE})
add_library(skarvo_tinygltf INTERFACE)
target_link_libraries(skarvo_tinygltf INTERFACE nlohmann_json::nlohmann_json)
# stb's implementation is compiled into the platform library (platform/web/).
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE ${SKARVO_WEB_INCLUDE}/stb)

# The toolchain's C++ library names coroutines only under std::experimental.
add_compile_options(-Wno-deprecated-experimental-coroutine -fwasm-exceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/web/include)
add_link_options(-fwasm-exceptions)

# Static archives linked whole (see skarvo_link).
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
    "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
