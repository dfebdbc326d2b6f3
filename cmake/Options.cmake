# Language level, build types, warnings, sanitizers and compiler cache.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# CI: no optimisation (-O0) and no debug info. Measured on this code, -O1 compiled four of the
# heaviest units up to half again as long (a fifth on average) and ran a sample of 348 unit
# test entries only 5 % faster (the dialog and panel tests spend their time in CEGUI, a system
# library; the geometry tests ran three times as fast but are few), so on a cold compiler cache it
# costs more than it gains. project() enters CMAKE_<LANG>_FLAGS_CI into the cache, empty, before
# this file runs (a set(... CACHE) here would change nothing): -DCMAKE_CXX_FLAGS_CI=-O1 and
# -DCMAKE_C_FLAGS_CI=-O1 choose the other.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g -DNDEBUG" CACHE STRING "" FORCE)
# A build with the benchmarks (-DKVTA_BUILD_BENCH=ON) compiles without debug information unless
# KVTA_BENCH_DEBUG_INFO=ON: with it, the objects, libzel.so and about 140 benchmark programs of a
# Release build take several times the room (the symbols a profiler needs stay either way).
option(KVTA_BENCH_DEBUG_INFO "A build with the benchmarks keeps debug information (-g)" OFF)
if(KVTA_BUILD_BENCH AND NOT KVTA_BENCH_DEBUG_INFO)
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE CI CACHE STRING "Build type" FORCE)
endif()

# Unity builds: each target compiles its sources in batches, one translation unit a batch, so the
# headers they share are parsed and their inline code compiled once a batch rather than once a
# file. Names private to a source file (anonymous namespaces, static functions, file-scope
# using-directives) therefore share a scope with the other files of their folder and must not
# clash with them. KVTA_UNITY_BUILD=OFF compiles file by file, for quick edits of one file.
option(KVTA_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD ${KVTA_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# Batches of a library that spans several folders, drawn folder by folder (16 files of one folder
# a batch), so that a file added to one folder reshuffles only that folder's batches and the names
# private to a file need only differ within its own folder.
# The CI build draws up to 32 files a batch, a folder's files shared evenly among its batches (a
# folder of 33 files makes batches of 17 and 16, not 32 and 1): each batch parses the headers its
# files share once, so fewer batches cost fewer CPU-seconds, and at -O0 the largest batch (about a
# minute) is still shorter than the CGAL unit. The Release build keeps batches of 16: it compiles
# at -O2, and its objects stay the ones ./run has cached.
if(CMAKE_BUILD_TYPE STREQUAL "CI")
  set(KVTA_UNITY_FOLDER_BATCH_SIZE 32)
  set(KVTA_UNITY_FOLDER_EVEN ON)
else()
  set(KVTA_UNITY_FOLDER_BATCH_SIZE ${CMAKE_UNITY_BUILD_BATCH_SIZE})
  set(KVTA_UNITY_FOLDER_EVEN OFF)
endif()
function(kvta_unity_by_folder target)
  if(NOT KVTA_UNITY_BUILD)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_root ${target} SOURCE_DIR)
  set(_ids "")
  foreach(_src IN LISTS _srcs)
    get_filename_component(_dir "${_src}" DIRECTORY)
    file(RELATIVE_PATH _rel "${_root}" "${_dir}")
    string(MAKE_C_IDENTIFIER "f_${_rel}" _id)
    list(APPEND _ids ${_id})
    if(NOT DEFINED _total_${_id})
      set(_total_${_id} 0)
    endif()
    math(EXPR _total_${_id} "${_total_${_id}} + 1")
  endforeach()
  set(_size ${KVTA_UNITY_FOLDER_BATCH_SIZE})
  set(_k 0)
  foreach(_src IN LISTS _srcs)
    list(GET _ids ${_k} _id)
    math(EXPR _k "${_k} + 1")
    if(NOT DEFINED _count_${_id})
      set(_count_${_id} 0)
    endif()
    if(KVTA_UNITY_FOLDER_EVEN)
      math(EXPR _batches "(${_total_${_id}} + ${_size} - 1) / ${_size}")
      math(EXPR _batch "${_count_${_id}} * ${_batches} / ${_total_${_id}}")
    else()
      math(EXPR _batch "${_count_${_id}} / ${_size}")
    endif()
    set_source_files_properties("${_src}" PROPERTIES UNITY_GROUP "${_id}_${_batch}")
    math(EXPR _count_${_id} "${_count_${_id}} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# LLVM's linker: every test executable links the whole static library, which GNU ld takes several
# seconds for and lld a fraction of one.
find_program(KVTA_LLD ld.lld)
if(KVTA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Every function and datum in a section of its own, and the linker keeps only what a program
# reaches: a batch pulled into a test executable for one of its files no longer brings the shared
# libraries of the others (FFmpeg alone loads more than a hundred), so each test process starts
# in a fraction of the time.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -Wl,--as-needed)

# The CI build links the program's code as one shared library (libzel.so: zel with the static
# layers it links, built position-independent), so that each of the ~400 test, benchmark and
# fuzz-replay executables links its own code against it instead of copying the static library.
# The Release build (./run) and the fuzz build keep zel static, as kvta ships; tests/app/program_link
# still links a static copy made of the same objects.
# Measured on this tree (CI build with the benchmarks, 400 executables): the build folder 15 GB
# static, 2.1 GB shared (tests 9.0 GB -> 1.1 GB, benchmarks 4.2 GB -> 194 MB, fuzz replays 502 MB
# -> 45 MB); a link of the same objects, one at a time, 1.4-2.0 CPU-s static against 0.3-0.5
# shared (all links together about 660 -> 190 CPU-s, with libzel.so itself, the static copy and
# its one test). A test process starts slower, 0.13 against 0.04 CPU-s: libzel.so needs every
# library the program needs (FFmpeg's and curl's bring about 120), which a static test left out
# when it never reached them. The unit stage (ctest -j12 on 13 cores, back to back at the same
# load) took 207 s and 2,221 CPU-s static, 198 s and 2,239 CPU-s shared (+0.8 %).
# A build with the benchmarks links it shared as well, whatever its type: each of the ~140
# benchmark programs of a Release build linked the whole static zel with its debug information,
# about 460 MB a program, and the set filled a 252 GB disk.
if(NOT KVTA_BUILD_FUZZ AND (CMAKE_BUILD_TYPE STREQUAL "CI" OR KVTA_BUILD_BENCH))
  set(_kvta_shared_zel_default ON)
else()
  set(_kvta_shared_zel_default OFF)
endif()
option(KVTA_SHARED_ZEL "Link zel as one shared library (default: the CI build and builds with the benchmarks)"
       ${_kvta_shared_zel_default})

# Same floating-point results on every machine and every code path.
add_compile_options(-ffp-contract=off)

# __FILE__ (in assert, the test framework's messages and our exceptions) names a source by its
# path in the checkout, not by the checkout's folder: the preprocessed text of a unit is then the
# same in every clone, and the compiler cache serves one clone's objects to another (with the
# absolute folder in those strings, a fresh clone missed on every test unit).
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

set(KVTA_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
# Undefined behaviour is fatal wherever it is checked: a report that lets the run go on passes
# unnoticed. GCC leaves float-cast-overflow (a NaN or an out-of-range value turned into an
# integer) out of -fsanitize=undefined, so it is named explicitly.
if(KVTA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
elseif(KVTA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KVTA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KVTA_SANITIZE must be empty, 'address' or 'thread'")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Through a script that keeps precompiled headers out of the cache's preprocessor mode.
  set(_kvta_launcher sh "${PROJECT_SOURCE_DIR}/scripts/ccache-launch.sh" "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_kvta_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_kvta_launcher})
endif()

# Warnings for our own targets (not for third-party headers, which come in as system headers).
function(kvta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                                           -Wno-unused-parameter)
endfunction()

# Precompiled standard headers shared by the program's targets.
function(kvta_pch target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <unordered_map> <utility> <vector>)
endfunction()

# Collects the sources of one folder tree.
function(kvta_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# libFuzzer builds (clang): everything carries the fuzzer's coverage and the sanitizers; only the
# fuzz executables link the fuzzer's own main (fuzz/CMakeLists.txt).
if(KVTA_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KVTA_BUILD_FUZZ needs clang: CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -Wno-unknown-warning-option)
  add_link_options(-fsanitize=address,undefined)
endif()
