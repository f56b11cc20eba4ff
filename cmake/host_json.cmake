# nlohmann's JSON library for a cross build. It is header-only and the same for every platform, so
# the build machine's copy serves the Windows build: its headers alone are copied into the build
# tree (adding /usr/include itself would let the build machine's other headers in) and offered as
# the package nlohmann_json, so find_package finds it as it does on Linux.
find_path(VARNETH_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
find_file(VARNETH_HOST_JSON_VERSION nlohmann_jsonConfigVersion.cmake
          PATHS /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT VARNETH_HOST_JSON_INCLUDE OR NOT VARNETH_HOST_JSON_VERSION)
    message(FATAL_ERROR "nlohmann's JSON headers are missing on the build machine "
                        "(Debian: nlohmann-json3-dev)")
endif()
set(_json ${CMAKE_BINARY_DIR}/host-json)
file(COPY ${VARNETH_HOST_JSON_INCLUDE}/nlohmann DESTINATION ${_json}/include)
# Its version file already leaves out the 32/64-bit check, as fits a header-only library.
file(COPY ${VARNETH_HOST_JSON_VERSION} DESTINATION ${_json}/cmake)
file(WRITE ${_json}/cmake/nlohmann_jsonConfig.cmake
"if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES \"${_json}/include\")
endif()
")
set(nlohmann_json_DIR ${_json}/cmake CACHE PATH "nlohmann's JSON library (the build machine's headers)" FORCE)
