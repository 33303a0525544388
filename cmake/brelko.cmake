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
