# Runs inside ctest (from a test include file written by orv_tests): lists a GoogleTest program's
# tests and adds one ctest entry per test suite, so that a suite's cases share one process and the
# start-up of the program object they all make. Suites named in PER_CASE get one entry per case,
# for the heavy ones that should spread over the cores. A failing case is still named: GoogleTest
# prints "[  FAILED  ] Suite.Case" in the entry's output.
#
# orv_add_suites(EXE <program> WORKDIR <dir> ENV <k=v;...> [SERIAL] [PER_CASE <suite>...] [COST <suite> <cost>...])

cmake_policy(VERSION 3.25)

function(orv_add_suites)
  cmake_parse_arguments(ARG "SERIAL" "EXE;WORKDIR;NAME" "ENV;PER_CASE;COST" ${ARGN})
  if(NOT EXISTS "${ARG_EXE}")
    add_test("${ARG_NAME}_NOT_BUILT" "${ARG_NAME}_NOT_BUILT")
    return()
  endif()
  execute_process(COMMAND "${ARG_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${ARG_WORKDIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    # An entry that fails with the reason, rather than a silently empty suite list.
    add_test("${ARG_NAME}_LIST_FAILED" "${ARG_EXE}" --gtest_list_tests)
    set_tests_properties("${ARG_NAME}_LIST_FAILED" PROPERTIES WORKING_DIRECTORY "${ARG_WORKDIR}")
    message(WARNING "${ARG_EXE} --gtest_list_tests failed (${rc}): ${errors}")
    return()
  endif()

  # Costs order the start on a fresh build (ctest has no timings yet): the heaviest first.
  set(costs ${ARG_COST})
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite IN_LIST ARG_PER_CASE)
        _orv_add("${suite}" "${suite}.*")
      endif()
    elseif(line MATCHES "^  ([^ #]+)" AND suite AND suite IN_LIST ARG_PER_CASE)
      set(case "${CMAKE_MATCH_1}")
      _orv_add("${suite}.${case}" "${suite}.${case}")
    endif()
  endforeach()
endfunction()

# One ctest entry running the cases that `filter` selects.
macro(_orv_add name filter)
  add_test("${name}" "${ARG_EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${ARG_WORKDIR}" ENVIRONMENT "${ARG_ENV}")
  if(ARG_SERIAL)
    set_tests_properties("${name}" PROPERTIES RUN_SERIAL TRUE)
  endif()
  list(FIND costs "${suite}" _at)
  if(_at GREATER -1)
    math(EXPR _at "${_at} + 1")
    list(GET costs ${_at} _cost)
    set_tests_properties("${name}" PROPERTIES COST ${_cost})
  endif()
endmacro()
