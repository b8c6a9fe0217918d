# Configures (no build) a Release build of the project in WORK as scripts/play.sh does, with the
# default compiler, and checks that it compiles with the project's -O2 rather than CMake's -O3.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -P ReleaseFlags.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=OFF
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Configuring a Release build failed (${rc}):\n${errors}")
endif()
file(READ "${WORK}/compile_commands.json" commands)
file(REMOVE_RECURSE "${WORK}")
# Every compile line: the game's own sources and the tools'.
string(REGEX MATCHALL "\"command\": \"[^\"]*\"" lines "${commands}")
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "The Release build lists no compile command")
endif()
foreach(line IN LISTS lines)
  if(line MATCHES " -O3( |\")" OR NOT line MATCHES " -O2 ")
    message(FATAL_ERROR "A Release compile line without the project's -O2:\n${line}")
  endif()
endforeach()
message(STATUS "${count} Release compile lines, all at -O2")
