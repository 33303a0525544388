# Helpers shared by every module's CMakeLists.txt.

set(BRELKO_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures")

# Files compiled on their own, outside the unity batches of their test or
# library: each holds a file-local helper or constant whose name another file
# of the same target uses too (in one batch they would clash, or overload each
# other).
# A file with a using-directive at file scope shares a batch only with files of
# the same directives, without a line here.
set(BRELKO_UNITY_SKIP
  tests/common/plane_geometry_test.cpp
  tests/coordinates/instrument_export_test.cpp
  tests/coordinates/section_files_test.cpp
  tests/datum/geodesy_test.cpp
  tests/datum/grid_table_test.cpp
  tests/datum/grid_values_test.cpp
  tests/datum/local_fit_engines_test.cpp
  tests/datum/plane_fit_test.cpp
  tests/datum/exchange/kml_test.cpp
  tests/drawing/point_editing_test.cpp
  tests/drawing/point_export_test.cpp
  tests/drawing/value_entry_test.cpp
  tests/drawing/ui/point_dialogs_test.cpp
  tests/gnss/import/coord_system_test.cpp
  tests/gnss/import/hgo_chc_test.cpp
  tests/gnss/import/readers_test.cpp
  tests/gnss/report/xyh_test.cpp
  tests/network/levelling/page_routes_test.cpp
  tests/network/plane_engine/run/plane_run_golden_test.cpp
  tests/platform/rtf/rtf_marks_lists_test.cpp
  tests/platform/xls/xls_reader_test.cpp
  tests/profile/coordinate_files_test.cpp
  tests/profile/levelling_workbook_test.cpp
  tests/profile/nova_files_test.cpp
  tests/profile/own_files_test.cpp
  tests/profile/section_preview_test.cpp
  tests/profile/workbooks_test.cpp
  tests/route/stake_run_test.cpp
  # g++ warns of a read of an unset optional's vector once this file's test
  # bodies are inlined beside others' (a false alarm it does not give alone)
  tests/gnss/report/limits_geodesy_test.cpp
  # a library file whose own namespace of texts meets the one of a header the
  # other report files include
  network/plane_engine/reports/design_report.cpp)

# What a test file declares at file scope (lines that start at the first
# column), as far as a unity batch cares:
# - <out>_names: the names it gives there, each as "<name>|" (a type, function,
#   constant or macro of its own) or "<name>|<what>" (a using-declaration or
#   alias naming <what>, which another file may repeat word for word);
# - <out>_directives: its using-directives, which reach every file after it;
# - <out>_leaks: whether it defines a macro, which does too.
function(brelko_file_scope path out)
  set(names "")
  set(directives "")
  set(leaks OFF)
  file(READ "${path}" text)
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCHALL "(^|\n)[A-Za-z_#][^\n]*" lines "${text}")
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line MATCHES "^using +namespace +([A-Za-z0-9_:]+)")
      list(APPEND directives "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^using +(typename +)?(([A-Za-z0-9_:]+::)?(${id})) *,")
      list(APPEND names "${CMAKE_MATCH_4}|${CMAKE_MATCH_2}")
    elseif(line MATCHES "^#define +(${id})")
      set(leaks ON)
      list(APPEND names "${CMAKE_MATCH_1}|")
    elseif(line MATCHES "^(using|namespace) +(${id}) *= *([^,]*)")
      string(REPLACE " " "" what "${CMAKE_MATCH_3}")
      list(APPEND names "${CMAKE_MATCH_2}|=${what}")
    elseif(line MATCHES "^(namespace|#|TEST|TYPED_TEST|INSTANTIATE_|REGISTER_|template)")
      # a namespace opened, a preprocessor line, a test, a template head
    elseif(line MATCHES "^(struct|class|union|enum|enum +class|enum +struct) +(${id})")
      list(APPEND names "${CMAKE_MATCH_2}|")
    elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&](${id}) *[(=[{,]")
      list(APPEND names "${CMAKE_MATCH_1}|")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES directives)
  list(SORT directives)
  set(${out}_names "${names}" PARENT_SCOPE)
  set(${out}_directives "${directives}" PARENT_SCOPE)
  set(${out}_leaks ${leaks} PARENT_SCOPE)
endfunction()

# brelko_names_clash(<names> <batch names> <out>): whether a file's names
# clash with those of the files of a batch: one name given twice, but for the
# same using-declaration or alias in both.
function(brelko_names_clash names batch out)
  foreach(entry IN LISTS names)
    string(REGEX REPLACE "\\|.*" "" short "${entry}")
    string(REGEX REPLACE "^[^|]*\\|" "" what "${entry}")
    set(same ${batch})
    list(FILTER same INCLUDE REGEX "^${short}\\|")
    foreach(other IN LISTS same)
      if(what STREQUAL "" OR NOT other STREQUAL entry)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# QtTest tells the files that use it the test's source and build folders
# (for QFINDTESTDATA and QTEST_MAIN, which no test here uses): paths in the
# compile line, which a build at another path would never find in the compiler
# cache. Found here once for the whole tree, without them.
find_package(Qt6 REQUIRED COMPONENTS Test)
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

# brelko_test(<name> SOURCES <files...> LIBS <targets...> [UI])
# A GoogleTest executable registered with CTest. UI tests get the shared main
# that creates the application on the offscreen platform. Its files are
# compiled in unity batches of up to BRELKO_UNITY_BATCH files (BRELKO_UNITY),
# but for those of BRELKO_UNITY_SKIP. A batch holds files that give no name
# twice at file scope (a helper, a fixture, a constant; a using-declaration may
# be repeated word for word) and that make the same namespaces their own with
# using-directives (none, or the same ones), so a directive reaches no file that
# would not have it on its own; a file that defines a macro comes last in its
# batch.
option(BRELKO_UNITY "Compile the files of the tests and of the libraries in unity batches" ON)
set(BRELKO_UNITY_BATCH 8 CACHE STRING "Test files in one unity batch")

# brelko_unity_batches(<name> <batch size> <folder> <out> [UNSEEN] <files...>)
# Puts the files in unity batches, as described above, and sets <out> to the
# files to compile: the generated batches (in <folder>/<name>_batches) and the
# files left on their own.
# The batches' members stay sources of the target (for the editor) and must
# be marked HEADER_FILE_ONLY by the caller, in the target's folder: they are
# returned in <out>_members. With UNSEEN a file also joins a batch only if its
# text names none of the names the files before it give at file scope, so no
# call or type of it can meet another file's helper, nor an overload of one.
function(brelko_unity_batches name size folder out)
  cmake_parse_arguments(ARG "UNSEEN" "" "" ${ARGN})
  set(batches 0)
  set(alone "")
  foreach(source IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR NOT EXISTS "${path}" OR rel IN_LIST BRELKO_UNITY_SKIP
       OR rel MATCHES "^\\.\\.")
      list(APPEND alone "${source}")
      continue()
    endif()
    brelko_file_scope("${path}" scope)
    if(ARG_UNSEEN)
      file(READ "${path}" text)
    endif()
    # A using-directive makes every name of its namespace a file's own,
    # those the headers of the files before it declare too: such a file
    # shares a batch only with files of the same directives.
    string(JOIN "," directives ${scope_directives})
    set(short_names "")
    foreach(entry IN LISTS scope_names)
      string(REGEX REPLACE "\\|.*" "" short "${entry}")
      list(APPEND short_names "${short}")
    endforeach()
    set(placed "")
    set(k 0)
    while(k LESS batches)
      math(EXPR k "${k} + 1")
      list(LENGTH b_${k}_files count)
      if(b_${k}_last)
        math(EXPR count "${count} + 1")
      endif()
      if(count GREATER_EQUAL size OR (scope_leaks AND b_${k}_last)
         OR NOT "${b_${k}_directives}" STREQUAL "${directives}")
        continue()
      endif()
      brelko_names_clash("${scope_names}" "${b_${k}_names}" clash)
      if(NOT clash AND ARG_UNSEEN)
        # the file, after the batch's files, must not use their names; the
        # batch's file with a macro, which comes after it, not the file's
        brelko_text_uses("${text}" "${b_${k}_short}" clash)
      endif()
      if(NOT clash AND ARG_UNSEEN AND b_${k}_last AND short_names)
        brelko_text_uses("${b_${k}_last_text}" "${short_names}" clash)
      endif()
      if(NOT clash)
        set(placed ${k})
        break()
      endif()
    endwhile()
    if(NOT placed)
      math(EXPR batches "${batches} + 1")
      set(placed ${batches})
      set(b_${placed}_files "")
      set(b_${placed}_last "")
      set(b_${placed}_last_text "")
      set(b_${placed}_names "")
      set(b_${placed}_short "")
      set(b_${placed}_directives "${directives}")
    endif()
    if(scope_leaks)
      set(b_${placed}_last "${source}")
      set(b_${placed}_last_text "${text}")
    else()
      list(APPEND b_${placed}_files "${source}")
    endif()
    list(APPEND b_${placed}_names ${scope_names})
    list(APPEND b_${placed}_short ${short_names})
  endforeach()
  # the target's files in batch order: a batch's files follow the order of
  # the target's list. A batch is a generated file that includes its files
  # by their path in the tree, which the tree's root on the include path
  # resolves: the generated file reads the same wherever the tree is, so
  # the compiler cache serves a build at another path too.
  set(sources "")
  set(members_all "")
  set(k 0)
  while(k LESS batches)
    math(EXPR k "${k} + 1")
    set(members ${b_${k}_files} ${b_${k}_last})
    list(LENGTH members count)
    if(count LESS 2)
      # a batch of one is the file on its own
      list(APPEND alone ${members})
      continue()
    endif()
    set(text "// Generated: these files compiled as one.\n")
    foreach(member IN LISTS members)
      get_filename_component(path "${member}" ABSOLUTE)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    set(batch "${folder}/${name}_batches/${name}_${k}.cpp")
    # written only when it changes, so a configure rebuilds nothing
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
    list(APPEND sources "${batch}")
    list(APPEND members_all ${members})
  endwhile()
  list(APPEND sources ${alone})
  set(${out} "${sources}" PARENT_SCOPE)
  set(${out}_members "${members_all}" PARENT_SCOPE)
endfunction()

# brelko_text_uses(<text> <names> <out>): whether the text holds one of the
# names as a word (in code, a comment or a string alike).
function(brelko_text_uses text names out)
  set(${out} OFF PARENT_SCOPE)
  if(NOT names)
    return()
  endif()
  list(REMOVE_DUPLICATES names)
  string(JOIN "|" alternatives ${names})
  if(text MATCHES "(^|[^A-Za-z0-9_])(${alternatives})([^A-Za-z0-9_]|$)")
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

function(brelko_test name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(BRELKO_UNITY)
    brelko_unity_batches(${name} ${BRELKO_UNITY_BATCH} "${CMAKE_CURRENT_BINARY_DIR}" sources ${ARG_SOURCES})
    if(sources_members)
      # still the target's files (for the editor), compiled through their batch
      set_source_files_properties(${sources_members} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND sources ${sources_members})
    endif()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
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
    # listed when ctest runs, not after every link
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# brelko_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable. Benchmarks are built with everything else
# but never run by ctest.
function(brelko_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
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
    # one replay main for every target
    if(NOT TARGET brelko_fuzz_replay_main)
      add_library(brelko_fuzz_replay_main STATIC "${BRELKO_FUZZ_DIR}/replay_main.cpp")
      set_target_properties(brelko_fuzz_replay_main PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
    add_executable(${name} "${BRELKO_FUZZ_DIR}/${reader}_fuzz.cpp")
    target_link_libraries(${name} PRIVATE brelko_fuzz_replay_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME fuzz.${reader}.replay COMMAND ${name} ${inputs})
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # a fuzz target is plain C++ over a reader: no moc, no forms
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  # fontconfig keeps what it loads with a font for the process's life; the
  # leak checker is told so (tests/fuzz/lsan.supp), nothing else is passed over.
  set_tests_properties(fuzz.${reader}.replay PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LSAN_OPTIONS=suppressions=${BRELKO_FUZZ_DIR}/lsan.supp")
endfunction()

# --- Build cost -----------------------------------------------------------
# brelko_finish_targets() runs once every module is added. It gives each kind
# of target the settings that keep the build cheap, so a module's
# CMakeLists.txt stays a plain list of sources:
# - tests, benchmarks, fuzz replays and the screenshot tools under tests/ and
#   bench/ keep line tables only (-g1): enough for sanitizer and crash reports,
#   much cheaper than full debug information. The default preset gives the
#   programs' libraries line tables too: with full information every program
#   that links the shell came to 320 MB, and a build to 14 GB. The debug
#   preset has it all.
# - one precompiled header per kind of target (core libraries: QtCore and the
#   standard library; widget libraries: + QtWidgets; tests: + GoogleTest and
#   the test folders; benchmarks, replays and tools: + the test folders),
#   compiled once and shared by every target of the kind whose flags match.
#   A target with its own compile options gets its own copy, and a file
#   with an optimisation level of its own compiles without (g++ would refuse
#   the header made at another level). With the header a core library's file
#   compiles in about two thirds of the time, a widget library's in four fifths.
# The options of test code: line tables only; and, as a test file in a unity
# batch is an included file to g++, no warning of a test class on a fixture of
# the file's anonymous namespace (as it would warn of one in a header).
set(BRELKO_TEST_OPTIONS -g1)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND BRELKO_TEST_OPTIONS -Wno-subobject-linkage)
endif()
option(BRELKO_PCH "Share precompiled headers between the libraries and between the tests" ON)

function(brelko_collect_targets dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    brelko_collect_targets("${sub}" sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# brelko_links_to(<target> <library> <out>): whether target links library,
# directly or through the libraries it links.
function(brelko_links_to target library out)
  get_property(known GLOBAL PROPERTY brelko_links_${target}_${library} SET)
  if(known)
    get_property(result GLOBAL PROPERTY brelko_links_${target}_${library})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set(result OFF)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(props INTERFACE_LINK_LIBRARIES)
  else()
    set(props LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  endif()
  foreach(prop IN LISTS props)
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib STREQUAL library)
        set(result ON)
      elseif(TARGET ${lib} AND NOT lib MATCHES "::")
        brelko_links_to(${lib} ${library} sub)
        if(sub)
          set(result ON)
        endif()
      endif()
      if(result)
        break()
      endif()
    endforeach()
    if(result)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY brelko_links_${target}_${library} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The targets that only hold a shared precompiled header. Its header is named
# by its place in the tree (<cmake/pch/x.h>, the root on the include path):
# CMake's generated wrapper then reads the same wherever the tree is, and so
# does the compiled header, which every object that uses it is cached by. Their flags are the
# ones of the targets that use it: libraries are position independent
# (-fPIC), executables position independent executables (-fPIE), and test
# code keeps line tables only.
function(brelko_pch_holders)
  set(stub "${CMAKE_BINARY_DIR}/brelko_pch_stub.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// Compiled with a shared precompiled header; holds nothing.\n")
  endif()
  set(main_stub "${CMAKE_BINARY_DIR}/brelko_pch_main.cpp")
  if(NOT EXISTS "${main_stub}")
    file(WRITE "${main_stub}" "int main() { return 0; }\n")
  endif()
  add_library(brelko_pch_core STATIC EXCLUDE_FROM_ALL "${stub}")
  target_link_libraries(brelko_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(brelko_pch_core PRIVATE "<cmake/pch/core.h>")
  add_library(brelko_pch_ui STATIC EXCLUDE_FROM_ALL "${stub}")
  target_link_libraries(brelko_pch_ui PRIVATE Qt6::Widgets)
  target_precompile_headers(brelko_pch_ui PRIVATE "<cmake/pch/ui.h>")
  add_executable(brelko_pch_test_core EXCLUDE_FROM_ALL "${main_stub}")
  target_link_libraries(brelko_pch_test_core PRIVATE Qt6::Core GTest::gtest)
  target_precompile_headers(brelko_pch_test_core PRIVATE "<cmake/pch/test_core.h>")
  add_executable(brelko_pch_test_ui EXCLUDE_FROM_ALL "${main_stub}")
  target_link_libraries(brelko_pch_test_ui PRIVATE Qt6::Widgets GTest::gtest)
  target_precompile_headers(brelko_pch_test_ui PRIVATE "<cmake/pch/test_ui.h>")
  add_executable(brelko_pch_tool_core EXCLUDE_FROM_ALL "${main_stub}")
  target_link_libraries(brelko_pch_tool_core PRIVATE Qt6::Core)
  target_precompile_headers(brelko_pch_tool_core PRIVATE "<cmake/pch/tool_core.h>")
  add_executable(brelko_pch_tool_ui EXCLUDE_FROM_ALL "${main_stub}")
  target_link_libraries(brelko_pch_tool_ui PRIVATE Qt6::Widgets)
  target_precompile_headers(brelko_pch_tool_ui PRIVATE "<cmake/pch/tool_ui.h>")
  foreach(holder brelko_pch_core brelko_pch_ui brelko_pch_test_core brelko_pch_test_ui
                 brelko_pch_tool_core brelko_pch_tool_ui)
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_include_directories(${holder} PRIVATE "${CMAKE_SOURCE_DIR}")
  endforeach()
  set_property(TARGET brelko_pch_test_core brelko_pch_test_ui brelko_pch_tool_core brelko_pch_tool_ui
               APPEND PROPERTY COMPILE_OPTIONS ${BRELKO_TEST_OPTIONS})
endfunction()

# Qt's code generators run for a target only where it has work for them: moc
# where one of its files or the header beside one declares a meta-object,
# uic where a file includes a generated form header or a form is a source, rcc
# where a resource list is. Without that each target, a test's or a tool's
# too, pays a generator step and the compile of an empty generated file.
function(brelko_autogen_where_needed targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(moc ${target} AUTOMOC)
    get_target_property(uic ${target} AUTOUIC)
    get_target_property(rcc ${target} AUTORCC)
    if(NOT moc AND NOT uic AND NOT rcc)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(need_moc OFF)
    set(need_uic OFF)
    set(need_rcc OFF)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        # a source known only when the build is generated: keep them all
        set(need_moc ON)
        set(need_uic ON)
        set(need_rcc ON)
        break()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      if(source MATCHES "\\.qrc$")
        set(need_rcc ON)
        continue()
      elseif(source MATCHES "\\.ui$")
        set(need_uic ON)
        continue()
      endif()
      set(files "${source}")
      if(source MATCHES "\\.(cpp|cc|cxx)$")
        string(REGEX REPLACE "\\.[a-z]+$" "" base "${source}")
        foreach(ext h hpp hxx)
          list(APPEND files "${base}.${ext}" "${base}_p.${ext}")
        endforeach()
      endif()
      foreach(file IN LISTS files)
        if(NOT EXISTS "${file}")
          if(file STREQUAL source)
            # made by the build: what it holds is not known yet
            set(need_moc ON)
            set(need_uic ON)
          endif()
          continue()
        endif()
        file(READ "${file}" text)
        if(text MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[\"<](moc_|[^\">]*\\.moc[\">])")
          set(need_moc ON)
        endif()
        if(text MATCHES "#[ \t]*include[ \t]*[\"<]ui_")
          set(need_uic ON)
        endif()
      endforeach()
    endforeach()
    foreach(tool moc uic rcc)
      string(TOUPPER "${tool}" upper)
      if(${tool} AND NOT need_${tool})
        set_property(TARGET ${target} PROPERTY AUTO${upper} OFF)
      endif()
    endforeach()
  endforeach()
endfunction()

# The programs' libraries are compiled in unity batches too (BRELKO_UNITY), of
# up to BRELKO_UNITY_LIBRARY_BATCH files, by the rules of the tests' batches:
# a file that shares a batch gives no name another file of it gives, uses none
# an earlier one gives, and has the same using-directives. A file with options,
# definitions or include folders of its own compiles alone, and so does a
# file outside the library's folder or made by the build. The common headers
# and template code are then compiled once per batch, not once per file.
set(BRELKO_UNITY_LIBRARY_BATCH 8 CACHE STRING "Library files in one unity batch")
function(brelko_library_batches targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    if(rel MATCHES "^(tests|bench|apps)(/|$)" OR target MATCHES "^brelko_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(candidates "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      file(RELATIVE_PATH source_rel "${dir}" "${source}")
      if(source_rel MATCHES "^\\.\\." OR NOT EXISTS "${source}")
        continue()
      endif()
      set(own "")
      foreach(prop COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                   SKIP_PRECOMPILE_HEADERS HEADER_FILE_ONLY GENERATED SKIP_UNITY_BUILD_INCLUSION)
        get_property(value SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${prop})
        if(value)
          set(own ON)
        endif()
      endforeach()
      if(NOT own)
        list(APPEND candidates "${source}")
      endif()
    endforeach()
    list(LENGTH candidates count)
    if(count LESS 2)
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    brelko_unity_batches(${target} ${BRELKO_UNITY_LIBRARY_BATCH} "${binary_dir}" batched UNSEEN ${candidates})
    if(batched_members)
      set_property(SOURCE ${batched_members} TARGET_DIRECTORY ${target} PROPERTY HEADER_FILE_ONLY ON)
      list(REMOVE_ITEM batched ${candidates})
      target_sources(${target} PRIVATE ${batched})
    endif()
  endforeach()
endfunction()

function(brelko_finish_targets)
  brelko_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  brelko_autogen_where_needed("${targets}")
  if(BRELKO_UNITY)
    brelko_library_batches("${targets}")
  endif()
  if(BRELKO_PCH)
    brelko_pch_holders()
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    set(test_code OFF)
    if(rel MATCHES "^(tests|bench)(/|$)")
      set(test_code ON)
      set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS ${BRELKO_TEST_OPTIONS})
    endif()
    # the programs' mains are one file each; test mains and helper libraries
    # of tests are small and built as libraries (-fPIC), unlike the tests
    if(NOT BRELKO_PCH OR rel MATCHES "^apps(/|$)"
       OR (test_code AND NOT type STREQUAL "EXECUTABLE")
       OR (NOT test_code AND type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    brelko_links_to(${target} Qt6::Core uses_core)
    if(NOT uses_core)
      continue()
    endif()
    # the tests' header holds GoogleTest, which the benchmarks, replays and
    # screenshot tools do not link: theirs is the libraries' header with the
    # test folders
    set(kind "")
    if(test_code)
      brelko_links_to(${target} GTest::gtest uses_gtest)
      if(uses_gtest)
        set(kind test_)
      else()
        set(kind tool_)
      endif()
    endif()
    brelko_links_to(${target} Qt6::Widgets uses_widgets)
    if(uses_widgets)
      string(APPEND kind ui)
    else()
      string(APPEND kind core)
    endif()
    # the same options as the holder's (the tree's warnings, -g1 in test
    # code), or a copy of its own
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(holder_options brelko_pch_${kind} COMPILE_OPTIONS)
    if(NOT "${options}" STREQUAL "${holder_options}")
      target_precompile_headers(${target} PRIVATE "<cmake/pch/${kind}.h>")
    else()
      target_precompile_headers(${target} REUSE_FROM brelko_pch_${kind})
    endif()
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      get_property(source_options SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
      if(source_options MATCHES "(^|;)-O")
        set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY brelko_pch_targets ${target})
  endforeach()
  # The folders the test code reads from (tests/support/test_folders.h): every
  # program of tests/ and bench/ links the one object that knows them, and
  # sees the header through the tests' precompiled header or, without one, as
  # a file included first. The fuzz targets read only what they are given.
  get_property(with_pch GLOBAL PROPERTY brelko_pch_targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    if(NOT rel MATCHES "^(tests|bench)(/|$)" OR rel MATCHES "^tests/fuzz(/|$)"
       OR target STREQUAL "brelko_test_folders"
       OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES brelko_test_folders)
    endif()
    if(NOT target IN_LIST with_pch)
      set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS
        "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/test_folders.h")
    endif()
  endforeach()
endfunction()
