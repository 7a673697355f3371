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

# vx_add_gtest(<name> SOURCES <files...> LIBS <targets...> [GUI])
# Builds one GoogleTest binary and registers each of its cases with CTest.
# GUI tests get a QApplication on the offscreen platform; others a QCoreApplication.
function(vx_add_gtest name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vx_gtest_gui_main ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE vx_gtest_core_main ${ARG_LIBS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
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
