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
    # Made with the tests' own optimisation (cmake/VxTesting.cmake).
    target_compile_options(vx_test_pch PRIVATE ${vx_test_optimize})
  endif()
  # The owners declare no Qt class (see vx_use_shared_pch).
  foreach(owner IN ITEMS vx_pch vx_test_pch)
    if(TARGET ${owner})
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${owner}_autogen/mocs_compilation.cpp
                                  TARGET_DIRECTORY ${owner} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endif()

# The headers alone (nothing where the compiler makes none), which every compile of the folder
# waits for: scripts/test.sh builds them beside another folder's build, ahead of this folder's.
add_custom_target(vx_precompiled_headers)
foreach(owner IN ITEMS vx_pch vx_test_pch)
  if(TARGET ${owner})
    add_dependencies(vx_precompiled_headers ${owner})
  endif()
endforeach()

# _vx_moc_headers(<target> <out>)
# Sets <out> to the headers AUTOMOC compiles into the target's mocs_compilation.cpp, as far as
# configuring can tell: those among its sources, or beside a source of the same name, that
# declare a Qt class. A header it misses still compiles, only without the precompiled header.
function(_vx_moc_headers t out)
  get_target_property(src_dir ${t} SOURCE_DIR)
  get_target_property(sources ${t} SOURCES)
  set(found "")
  foreach(s IN LISTS sources)
    if(s MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${s}" ABSOLUTE BASE_DIR "${src_dir}")
    if(path MATCHES "\\.(cpp|cc|cxx)$")
      string(REGEX REPLACE "\\.[^.]+$" "" stem "${path}")
      set(candidates "${stem}.h" "${stem}_p.h")
    elseif(path MATCHES "\\.(h|hpp|hxx)$")
      set(candidates "${path}")
    else()
      continue()
    endif()
    foreach(h IN LISTS candidates)
      if(EXISTS "${h}" AND NOT h IN_LIST found)
        file(STRINGS "${h}" qt_class REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
        if(qt_class)
          list(APPEND found "${h}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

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
    else()
      target_precompile_headers(${t} REUSE_FROM vx_pch)
    endif()
    # The file of the headers' moc output is mostly empty for a test (its own classes are compiled
    # in its sources) and empty for a target none of whose headers declares a Qt class: loading
    # the header there would be all its cost (1.7 s for nothing, most of it instantiating what the
    # header's inline functions use, nlohmann's literals among them).
    set(moc_headers "")
    if(NOT gtest)
      _vx_moc_headers(${t} moc_headers)
    endif()
    if(NOT moc_headers)
      get_target_property(bin ${t} BINARY_DIR)
      set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vx_use_shared_pch(${sub})
  endforeach()
endfunction()
