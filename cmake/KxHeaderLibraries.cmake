# Header-only libraries from Debian packages: CLI11 (command lines) and nlohmann/json (JSON)
# for the tools and their tests. Natively they are found as packages. A cross build must
# not search /usr/include (it holds the Linux C headers), so only each library's own
# folder is copied into the build and used from there.
function(kx_cross_header_library target folder header)
  find_path(KX_${target}_INCLUDE "${folder}/${header}" PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY "${KX_${target}_INCLUDE}/${folder}" DESTINATION "${CMAKE_BINARY_DIR}/_${target}")
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/_${target}")
endfunction()

if(CMAKE_CROSSCOMPILING)
  kx_cross_header_library(kx_cli11 CLI CLI.hpp)
  add_library(CLI11::CLI11 ALIAS kx_cli11)
  kx_cross_header_library(kx_nlohmann_json nlohmann json.hpp)
  add_library(nlohmann_json::nlohmann_json ALIAS kx_nlohmann_json)
else()
  find_package(CLI11 2 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
endif()
