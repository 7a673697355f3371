# Shared precompiled headers. Parsing Qt, nlohmann/json, QCoro and GoogleTest is about half of
# what compiling one of our sources costs; each target gets them precompiled instead, from one
# header compiled once per build folder rather than once per target (each copy is some 200 MB).
# gcc takes a precompiled header only where every macro it was made with has the same value and
# no macro it mentions differs, and with the same -fPIC: every target here links Qt (QT_CORE_LIB,
# QT_NO_DEBUG, -fPIC), so one owner made with only those serves them all, whatever other Qt
# modules they link (only QtTest's headers test QT_GUI_LIB and friends, so QtTest stays out).
# The tests' header adds GoogleTest, which needs GTEST_HAS_PTHREAD as the tests have it.
# Only headers named in angle brackets: the generated header then holds no path of the checkout,
# so another clone's compiler cache still serves it (with ccache's pch_defines,time_macros).
option(VX_PCH "Compile the common third-party headers once per build folder" ON)

set(vx_pch_headers
    <algorithm> <functional> <map> <memory> <optional> <string> <vector>
    <QApplication> <QDateTime> <QDir> <QFile> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel>
    <QLineEdit> <QMouseEvent> <QObject> <QPainter> <QPointer> <QPushButton> <QString> <QTimer>
    <QToolButton> <QVBoxLayout> <QWidget>
    <nlohmann/json.hpp> <qcoro/qcorotask.h>)

if(VX_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The owners see the headers' folders without linking Gui or Widgets, so that they are made
  # with no macro a target linking only Qt Core lacks.
  set(vx_pch_includes
      $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:nlohmann_json::nlohmann_json,INTERFACE_INCLUDE_DIRECTORIES>)
  add_library(vx_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_owner.cpp)
  target_link_libraries(vx_pch PRIVATE Qt6::Core)
  target_include_directories(vx_pch SYSTEM PRIVATE ${vx_pch_includes})
  target_precompile_headers(vx_pch PRIVATE ${vx_pch_headers})
  if(VX_BUILD_TESTS)
    add_library(vx_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_owner.cpp)
    target_link_libraries(vx_test_pch PRIVATE Qt6::Core GTest::gtest)
    target_include_directories(vx_test_pch SYSTEM PRIVATE ${vx_pch_includes})
    target_precompile_headers(vx_test_pch PRIVATE ${vx_pch_headers} <gtest/gtest.h>)
  endif()
endif()

# vx_use_shared_pch(<dir>)
# Gives every library and program defined in <dir> and below the shared header: the tests made
# by vx_add_gtest (property VX_GTEST) the tests' one, the rest the other. Targets that link
# nothing do not see Qt and keep compiling without it; those that hide their symbols would get
# the header's declarations with default visibility, so they keep their own too.
function(vx_use_shared_pch dir)
  if(NOT TARGET vx_pch)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t STREQUAL "vx_pch" OR t STREQUAL "vx_test_pch")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    if(NOT libs OR visibility)
      continue()
    endif()
    get_target_property(gtest ${t} VX_GTEST)
    if(gtest)
      target_precompile_headers(${t} REUSE_FROM vx_test_pch)
      # A test's own classes are compiled in its sources, so the file of the headers' moc output
      # is mostly empty: loading the header would be all its cost (2 s for nothing).
      get_target_property(bin ${t} BINARY_DIR)
      set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
      target_precompile_headers(${t} REUSE_FROM vx_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vx_use_shared_pch(${sub})
  endforeach()
endfunction()
