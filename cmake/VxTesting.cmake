if(VX_BUILD_TESTS)
  include(GoogleTest)
endif()

# vx_package_tests()
# Adds the calling package's tests/ folder when tests are built.
macro(vx_package_tests)
  if(VX_BUILD_TESTS)
    add_subdirectory(tests)
  endif()
endmacro()

# vx_add_gtest(<name> SOURCES <files...> LIBS <targets...> [GUI] [SUITES_IN_ONE_PROCESS <suites...>])
# Builds one GoogleTest binary and registers each of its cases with CTest.
# GUI tests get a QApplication on the offscreen platform; others a QCoreApplication.
# Each case runs in a process of its own, except the suites named in SUITES_IN_ONE_PROCESS:
# their fixtures start one local server for the whole suite (LocalServerSuite), which only holds
# when the suite's cases share a process, so each such suite is one CTest test ("Suite.*").
function(vx_add_gtest name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;SUITES_IN_ONE_PROCESS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vx_gtest_gui_main ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE vx_gtest_core_main ${ARG_LIBS})
  endif()
  set(filter "")
  foreach(suite IN LISTS ARG_SUITES_IN_ONE_PROCESS)
    add_test(NAME ${suite}.* COMMAND ${name} --gtest_filter=${suite}.*)
    # The cases of a suite run one after the other: its timeout is that of several cases.
    set_tests_properties(${suite}.* PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
    string(APPEND filter ":${suite}.*")
  endforeach()
  set(discovery_filter "")
  if(filter)
    string(SUBSTRING "${filter}" 1 -1 filter)
    set(discovery_filter TEST_FILTER "-${filter}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    ${discovery_filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# vx_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Benchmarks build with the project but never run as tests.
function(vx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VX_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()
