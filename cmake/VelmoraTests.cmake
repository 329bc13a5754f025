# velmora_add_tests(DIR <dir> LIBS <libs...> [ENV <k=v>...])
# One GoogleTest executable per *_test.cpp in DIR, so a test file that fails to build
# only takes its own cases down. Test ids are registered with CTest at test time.
function(velmora_add_tests)
  cmake_parse_arguments(T "" "DIR" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${T_DIR}/support/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${helpers})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${T_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
      VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELMORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      VELMORA_SYSTEM_DIR="${VELMORA_SYSTEM_DIR}"
      VELMORA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}" TIMEOUT 600)
  endforeach()
endfunction()

# Adds every subdirectory of the current source directory that has a CMakeLists.txt.
function(velmora_add_subdirs)
  file(GLOB children CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(c IN LISTS children)
    get_filename_component(d ${c} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
