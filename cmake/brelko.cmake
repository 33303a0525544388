# Helpers shared by every module's CMakeLists.txt.

set(BRELKO_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures")

# brelko_test(<name> SOURCES <files...> LIBS <targets...> [UI])
# A GoogleTest executable registered with CTest. UI tests get the shared main
# that creates the application on the offscreen platform.
function(brelko_test name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    BRELKO_FIXTURES_DIR="${BRELKO_FIXTURES_DIR}"
    BRELKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    BRELKO_BIN_DIR="${BRELKO_BIN_DIR}")
  if(ARG_UI)
    target_link_libraries(${name} PRIVATE brelko_test_ui_main)
  else()
    target_link_libraries(${name} PRIVATE brelko_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  add_dependencies(${name} brelko_resources)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()

# brelko_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable. Benchmarks are built with everything else
# but never run by ctest.
function(brelko_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_compile_definitions(${name} PRIVATE
    BRELKO_FIXTURES_DIR="${BRELKO_FIXTURES_DIR}"
    BRELKO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# brelko_fuzz_target(<reader> LIBS <targets...>)
# The fuzz target tests/fuzz/<reader>_fuzz.cpp, a few lines over one reader's
# entry point (LLVMFuzzerTestOneInput). With BRELKO_FUZZ (the "fuzz" preset:
# clang, libFuzzer, address and undefined-behaviour sanitizers) it is the
# fuzzer bin/fuzz/fuzz_<reader>; in the ordinary build it is a plain replay
# program. Either way ctest runs it over the reader's seeds
# (tests/fuzz/seeds/<reader>) and every crash input kept
# (tests/fuzz/corpus/<reader>), so a mended crash never comes back.
option(BRELKO_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)
set(BRELKO_FUZZ_DIR "${CMAKE_SOURCE_DIR}/tests/fuzz")
if(BRELKO_FUZZ AND NOT TARGET brelko_fuzzers)
  add_custom_target(brelko_fuzzers)
endif()
function(brelko_fuzz_target reader)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(inputs "${BRELKO_FUZZ_DIR}/seeds/${reader}" "${BRELKO_FUZZ_DIR}/corpus/${reader}")
  # A reader that never crashed has no crash inputs yet; libFuzzer wants the folder.
  file(MAKE_DIRECTORY "${BRELKO_FUZZ_DIR}/corpus/${reader}")
  if(BRELKO_FUZZ)
    set(name fuzz_${reader})
    add_executable(${name} "${BRELKO_FUZZ_DIR}/${reader}_fuzz.cpp")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${BRELKO_BIN_DIR}/fuzz")
    add_dependencies(brelko_fuzzers ${name})
    # -runs=0 runs every input of the folders once and fuzzes nothing.
    add_test(NAME fuzz.${reader}.replay COMMAND ${name} -runs=0 -timeout=10 -rss_limit_mb=2048 ${inputs})
  else()
    set(name fuzz_${reader}_replay)
    add_executable(${name} "${BRELKO_FUZZ_DIR}/${reader}_fuzz.cpp" "${BRELKO_FUZZ_DIR}/replay_main.cpp")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME fuzz.${reader}.replay COMMAND ${name} ${inputs})
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_tests_properties(fuzz.${reader}.replay PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
