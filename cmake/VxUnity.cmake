# Unity (jumbo) builds. With the precompiled header (cmake/VxPch.cmake) parsing is paid once per
# build folder, but every object still instantiates and compiles the same inline code of Qt,
# nlohmann/json, QCoro and GoogleTest: that is most of a cold build. Compiling a few sources of a
# target as one object does that work once for all of them.
# A cached object stays shared with other checkouts although CMake's generated batches include
# their sources by absolute path: ccache then misses its direct lookup once per checkout and
# finds the object through the preprocessed text, whose paths it makes relative to its base
# folder. Files that cannot join a batch carry SKIP_UNITY_BUILD_INCLUSION, with the reason.
option(VX_UNITY "Compile the sources of libraries and tests in batches (unity build)" ON)
# Larger batches save a little more but compile longer on the critical path, need more memory per
# compiler (the sanitizer build above all) and rebuild more after an edit.
set(VX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# vx_use_unity_build(<dir>)
# Turns unity builds on for every library and every test (vx_add_gtest) defined in <dir> and
# below. Other programs have one source each.
function(vx_use_unity_build dir)
  if(NOT VX_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(gtest ${t} VX_GTEST)
    # A target of one source (the precompiled headers' owners among them) gains nothing from a
    # batch, which would only cost it its direct cache hit in another checkout.
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH sources count)
    if(count LESS 2)
      continue()
    endif()
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" OR gtest)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON
                                            UNITY_BUILD_BATCH_SIZE ${VX_UNITY_BATCH_SIZE})
      # gcc takes the batch's included sources for headers, whose types must not hold one of a
      # file's own lambdas or anonymous-namespace types; within one batch that is sound.
      target_compile_options(${t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vx_use_unity_build(${sub})
  endforeach()
endfunction()
