# Module and test helpers shared by every folder.
#
#   zevo_module(name DELIVERABLE core|ui|host|none SOURCES ... [LIBS ...])
#     A position-independent static library, linked whole into its deliverable.
#   zevo_test(name LABEL area [issue-label ...] SOURCES ... [LIBS ...] [DISPLAY] [TIMEOUT s]
#             [ISSUE label... TESTS pattern...])
#     A GoogleTest binary; every test case becomes a ctest entry with the labels.
#     The cases that match one of the gtest patterns after TESTS (Suite.Name,
#     "*" allowed) carry the ISSUE labels as well (a case that two issues
#     changed carries both).

set(ZEVO_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  # At -O3 g++ 12 reports impossible overlaps and uninitialised members inside
  # libstdc++ and Boost (known false positives); they stay warnings there.
  list(APPEND ZEVO_WARNINGS -Wno-error=restrict -Wno-error=maybe-uninitialized
       -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=array-bounds)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  # One section per function and data item, so the deliverables keep only
  # what their entry points reach (see deliverables/).
  add_compile_options(-ffunction-sections -fdata-sections)
endif()
if(ZEVO_FUZZ)
  # The fuzz build uses clang, whose warnings differ from g++'s; g++ builds
  # keep -Werror. libstdc++ 12 gates <expected> on the C++20 concepts level,
  # which clang 16 implements but does not announce.
  set(ZEVO_WARNINGS -Wall -Wno-macro-redefined)
  add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined)
endif()

if(ZEVO_SANITIZE)
  # -O1 with ASan makes g++ see "maybe uninitialized" inside Boost.Beast.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -Wno-maybe-uninitialized)
  # Line tables and function names only (-g1), at -O1: reports keep their
  # files and lines, and the objects take a quarter of the room they took at
  # -O0 -g (the full tree took 37 GB of a shared disk), and the whole suite
  # runs in about ten minutes. These come after the build type's flags, so
  # they hold whatever the build type says.
  add_compile_options(-O1 -g1)
  # UBSan's check data and ASan's global descriptors are pointers, one
  # relative relocation each: packed (DT_RELR, glibc 2.36), a test binary
  # takes a third less disk (up to 300 MB less each).
  add_link_options(-fsanitize=address,undefined -Wl,-z,pack-relative-relocs)
endif()
if(ZEVO_TSAN)
  # Asio uses atomic_thread_fence, which TSan does not model; -Werror would stop the build.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# The tree `make test` builds keeps line tables and function names (-g1),
# enough for a crash's or a sanitizer's report: full -g made it 13 GB, more
# than a shared disk had free for a clean clone.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT ZEVO_SANITIZE AND NOT ZEVO_TSAN)
  add_compile_options(-g1)
endif()

# Debug info stays, compressed in what we link: uncompressed, the test
# binaries of one build tree take several gigabytes.
if(NOT ZEVO_FUZZ)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# Every test runs through it (tests/support/CMakeLists.txt builds it).
set(ZEVO_TEST_LAUNCHER ${CMAKE_BINARY_DIR}/tests/zevo_test_launcher)

define_property(GLOBAL PROPERTY ZEVO_CORE_MODULES BRIEF_DOCS "modules of libzevo_core" FULL_DOCS "x")
define_property(GLOBAL PROPERTY ZEVO_UI_MODULES BRIEF_DOCS "modules of libzevo_ui" FULL_DOCS "x")
define_property(GLOBAL PROPERTY ZEVO_HOST_MODULES BRIEF_DOCS "modules of zevo_music" FULL_DOCS "x")

function(zevo_module name)
  cmake_parse_arguments(M "" "DELIVERABLE" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_compile_options(${name} PRIVATE ${ZEVO_WARNINGS})
  # Headers are included by path from the repository root: "core/components/db/db.h".
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${M_LIBS} zevo::dep::fmt Threads::Threads)
  if(M_DELIVERABLE STREQUAL "core")
    set_property(GLOBAL APPEND PROPERTY ZEVO_CORE_MODULES ${name})
  elseif(M_DELIVERABLE STREQUAL "ui")
    set_property(GLOBAL APPEND PROPERTY ZEVO_UI_MODULES ${name})
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      # The UI runs no inner loops that -O3 speeds up, and its larger code is
      # paged in at start-up: resident memory is a goal, its speed is not.
      target_compile_options(${name} PRIVATE -O2)
    endif()
  elseif(M_DELIVERABLE STREQUAL "host")
    set_property(GLOBAL APPEND PROPERTY ZEVO_HOST_MODULES ${name})
  elseif(NOT M_DELIVERABLE STREQUAL "none" AND M_DELIVERABLE)
    message(FATAL_ERROR "zevo_module(${name}): unknown DELIVERABLE ${M_DELIVERABLE}")
  endif()
endfunction()

function(zevo_test name)
  # ISSUE names issue labels and TESTS their cases; ALSO_ISSUE and
  # ALSO_TESTS a second set, for a binary whose cases serve two.
  # PROGRAM: the test runs the real program, built before it.
  cmake_parse_arguments(T "DISPLAY;PROGRAM" "TIMEOUT" "LABEL;SOURCES;LIBS;ISSUE;TESTS;ALSO_ISSUE;ALSO_TESTS"
                        ${ARGN})
  if(NOT ZEVO_TESTS)
    return()
  endif()
  if(NOT T_LABEL)
    message(FATAL_ERROR "zevo_test(${name}) needs a LABEL")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${ZEVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zevo_test_support GTest::gmock GTest::gtest_main)
  # Each test runs in a private home and temp folder of its own, with the
  # tests' fonts, and leaves nothing running (tests/support/test_launcher.cpp).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ZEVO_TEST_LAUNCHER})
  add_dependencies(${name} zevo_test_launcher)
  if(T_PROGRAM)
    add_dependencies(${name} zevo_music zevo_ui zevo_core)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZEVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZEVO_BIN_DIR="${ZEVO_BIN_DIR}"
    ZEVO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(labels ${T_LABEL})
  if(T_DISPLAY)
    list(APPEND labels display)
  endif()
  string(CONCAT label_lines
    "foreach(t IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels}\")\n"
    "endforeach()\n")
  if(T_ISSUE)
    if(NOT T_TESTS)
      message(FATAL_ERROR "zevo_test(${name}) names ISSUE ${T_ISSUE} without TESTS")
    endif()
    # The issue's cases are discovered apart, so that they alone get its label.
    list(JOIN T_TESTS ":" issue_filter)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${issue_filter}"
      TEST_LIST ${name}_ISSUE_TESTS
      PROPERTIES TIMEOUT ${T_TIMEOUT})
    set(rest_filter "${issue_filter}")
    if(T_ALSO_ISSUE)
      if(NOT T_ALSO_TESTS)
        message(FATAL_ERROR "zevo_test(${name}) names ALSO_ISSUE ${T_ALSO_ISSUE} without ALSO_TESTS")
      endif()
      list(JOIN T_ALSO_TESTS ":" also_filter)
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${also_filter}"
        TEST_LIST ${name}_ALSO_TESTS
        PROPERTIES TIMEOUT ${T_TIMEOUT})
      set(rest_filter "${issue_filter}:${also_filter}")
      set(also_labels ${labels} ${T_ALSO_ISSUE})
      string(APPEND label_lines
        "foreach(t IN LISTS ${name}_ALSO_TESTS)\n"
        "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${also_labels}\")\n"
        "endforeach()\n")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${rest_filter}"
      PROPERTIES TIMEOUT ${T_TIMEOUT})
    set(issue_labels ${labels} ${T_ISSUE})
    string(APPEND label_lines
      "foreach(t IN LISTS ${name}_ISSUE_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${issue_labels}\")\n"
      "endforeach()\n")
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  # The labels are set by a script of their own, run after discovery: a list
  # among the discovery's PROPERTIES is flattened, so a test would keep only
  # its first label (and lose the properties after it).
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_script} "${label_lines}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# A libFuzzer target (clang only, -DZEVO_FUZZ=ON); in ordinary builds the same
# source runs over its corpus folder as a plain test.
function(zevo_fuzz name)
  cmake_parse_arguments(F "" "LABEL;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(ZEVO_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY ZEVO_FUZZ_TARGETS ${name})
  elseif(ZEVO_TESTS)
    add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_main.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_options(${name} PRIVATE ${ZEVO_WARNINGS})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_dependencies(${name} zevo_test_launcher)
    add_test(NAME ${name} COMMAND ${ZEVO_TEST_LAUNCHER} $<TARGET_FILE:${name}> ${F_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS "${F_LABEL};fuzz" TIMEOUT 300)
  endif()
endfunction()

# Puts a test binary in a folder of its own under tests/ with a link to the
# core library beside it, so the UI's binding finds the core as it would
# beside libzevo_ui.so.
function(zevo_test_beside_core target folder)
  if(NOT TARGET ${target})
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/tests/${folder})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  add_dependencies(${target} zevo_core)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${ZEVO_BIN_DIR}/libzevo_core.so ${dir}/libzevo_core.so)
endfunction()
