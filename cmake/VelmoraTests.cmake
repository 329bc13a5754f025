# velmora_add_tests(TESTS <x_test.cpp...> [SUPPORT <files...>] LIBS <libs...>
#                   [DEPENDS <targets...>] [DEFINITIONS <name=value...>] [ENV <k=v>...])
# One GoogleTest executable per test file, so a test file that fails to build only takes
# its own cases down; SUPPORT files (the folder's support/) are compiled into each one.
# DEPENDS names what the tests run or load (programs, UNLHA.DLL), built first. Every
# file is named: a missing one is a configure error. Test ids are registered with CTest
# at test time.
function(velmora_add_tests)
  cmake_parse_arguments(T "" "" "TESTS;SUPPORT;LIBS;DEPENDS;DEFINITIONS;ENV" ${ARGN})
  if(T_UNPARSED_ARGUMENTS OR NOT T_TESTS)
    message(FATAL_ERROR "velmora_add_tests in ${CMAKE_CURRENT_SOURCE_DIR}: name the test files "
                        "with TESTS (it takes no DIR; see CODING.md): ${ARGN}")
  endif()
  foreach(src IN LISTS T_TESTS)
    cmake_path(GET src STEM name)
    add_executable(${name} ${src} ${T_SUPPORT})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
      VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELMORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      VELMORA_SYSTEM_DIR="${VELMORA_SYSTEM_DIR}"
      VELMORA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests"
      ${T_DEFINITIONS})
    if(T_DEPENDS)
      add_dependencies(${name} ${T_DEPENDS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}" TIMEOUT 600)
  endforeach()
endfunction()

# The fuzz targets need clang++ with libFuzzer whatever compiler builds the rest. Without
# it they and their bounded runs are left out, and the configure says so.
find_program(VELMORA_CLANGXX NAMES clang++ clang++-14)
if(NOT VELMORA_CLANGXX)
  message(WARNING "clang++ not found: the fuzz targets (archive reader, decoder, round trip, "
                  "command parser) and their test runs are not built. Install clang and "
                  "libclang-rt-14-dev (make deps) to build them.")
endif()
