#pragma once
// Where a test or benchmark binary finds the programs it starts and the data it reads: the paths
// its CMake target named with vx_test_paths (cmake/VxTesting.cmake). A name the target did not
// give ends the run with a message: a missing path is a build fault, not a test result.
const char *vxTestPath(const char *name);
