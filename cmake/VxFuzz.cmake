# libFuzzer targets of the readers of outside data (notes, messages, HTTP framing, encrypted
# items, settings, YAML, pasted HTML). With VX_FUZZ the whole project compiles for fuzzing, so
# the readers' code is instrumented wherever it lives; the normal build is unaffected.
#
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
#         -DCMAKE_C_COMPILER=clang -DVX_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF
#   cmake --build build-fuzz --target vx_fuzzers
#   scripts/fuzz.sh build-fuzz 600      # every target for 600 seconds, on copies of its seeds
option(VX_FUZZ "Build the libFuzzer targets (clang, with AddressSanitizer and UBSan)" OFF)

if(VX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Undefined behaviour stops the run, so the fuzzer keeps the input that caused it. The check
  # of calls through function pointers is left out: clang 14 cannot emit it in a coroutine
  # ("cannot represent a difference across sections").
  # Build it as Debug, so that the invariants asserted in debug hold the fuzzer to them too;
  # -O1 and line tables keep it quick to build and run.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(vx_fuzzers)
  # Where scripts/fuzz.sh finds each target's seeds: one "name<TAB>seed folder" line per target.
  file(WRITE ${PROJECT_BINARY_DIR}/fuzzers.tsv "")
endif()

# vx_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> SEEDS <folder>)
# One libFuzzer binary; SEEDS is its committed seed corpus, relative to the calling folder.
function(vx_add_fuzzer name)
  if(NOT VX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(vx_fuzzers ${name})
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.tsv "${name}\t${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS}\n")
endfunction()
