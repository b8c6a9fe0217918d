# Shared compile settings and the helpers that turn source folders into libraries and test programs.

add_library(orv_options INTERFACE)
target_compile_options(orv_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports impossible overlaps in inlined std::string concatenation (a known false positive).
  # It also loses track of reference counts and reports deletes that cannot happen, and reports
  # out-of-bounds string copies that cannot happen in inlined std::string code; ASan checks real ones.
  target_compile_options(orv_options INTERFACE -Wno-restrict -Wno-use-after-free -Wno-stringop-overflow
                                               -Wno-array-bounds)
endif()
if(ORV_WERROR)
  target_compile_options(orv_options INTERFACE -Werror)
endif()
if(ORV_SANITIZE OR ORV_FUZZ)
  target_compile_options(orv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(orv_options INTERFACE -fsanitize=address,undefined)
endif()
if(ORV_FUZZ)
  # Coverage for libFuzzer in every library, so that the fuzz targets link the same libraries as
  # the tests; only the fuzz executables link libFuzzer itself (fuzz/CMakeLists.txt).
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  target_compile_options(orv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Collects the sources of the given folders (relative to src/, not recursive) into one static library.
# Folders are globbed so that a new class is picked up by adding its .h/.cpp pair.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINK" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    # No class written yet: keep the target so that dependants can link it.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC orv_options ${ARG_LINK})
  # Only standard headers that nearly every unit uses: a project header here would rebuild every unit
  # of the library whenever it changes. Files include what they use; the build works without these.
  if(ORV_PCH)
    target_precompile_headers(${name} PRIVATE <functional> <memory> <string> <vector>)
  endif()
endfunction()

# One GoogleTest program per library, built from the mirrored folders under test/.
# SERIAL: the program's tests run alone (they time real processes and windows).
# Each test suite is one ctest entry (cmake/OrvSuites.cmake); PER_CASE names suites whose cases get
# an entry each, and COST gives suites a weight (suite cost ...) so that the heavy ones start first.
function(orv_tests name)
  cmake_parse_arguments(ARG "SERIAL" "" "DIRS;LINK;PER_CASE;COST" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/test/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/test")
  target_link_libraries(${name} PRIVATE ${ARG_LINK} orv_testsupport GTest::gtest GTest::gmock)
  if(ORV_PCH)
    target_precompile_headers(${name} PRIVATE <functional> <memory> <string> <vector> <gtest/gtest.h>)
  endif()
  set(serial)
  if(ARG_SERIAL)
    set(serial SERIAL)
  endif()
  # The suites are listed when ctest runs, from the program as built then.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT "include(\"${PROJECT_SOURCE_DIR}/cmake/OrvSuites.cmake\")
orv_add_suites(NAME ${name} EXE \"$<TARGET_FILE:${name}>\" WORKDIR \"${PROJECT_BINARY_DIR}\" ${serial}
  ENV \"ORV_SOURCE_DIR=${PROJECT_SOURCE_DIR}\" \"ORV_BUILD_DIR=${PROJECT_BINARY_DIR}\"
  PER_CASE ${ARG_PER_CASE} COST ${ARG_COST})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
