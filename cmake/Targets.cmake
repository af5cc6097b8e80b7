# Helpers shared by every CMakeLists of the tree.
include(GoogleTest)

# Warnings for the project's own targets; third-party headers come in as SYSTEM.
function(vex_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# vex_library(NAME DIR [DEPS ...]): a static library of every .cpp below DIR
# but those listed (full paths) in VEX_OTHER_PLATFORM_SOURCES, the other
# platform's implementations of the same interfaces.
# A folder with no sources yet becomes an interface library, so that the
# targets that depend on it still configure.
function(vex_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources AND VEX_OTHER_PLATFORM_SOURCES)
    list(REMOVE_ITEM sources ${VEX_OTHER_PLATFORM_SOURCES})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARGN})
    vex_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# vex_test(NAME DIR [DEPS ...]): one GoogleTest executable of every .cpp in DIR,
# registered with ctest case by case.
function(vex_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT EXISTS ${dir}/main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    VEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  vex_warnings(${name})
  # Tests see the game as a player does: the generated sprites and sounds and
  # the server's sample pictures are built first.
  foreach(generated vex_assets vex_content)
    if(TARGET ${generated})
      add_dependencies(${name} ${generated})
    endif()
  endforeach()
  # A folder may set VEX_TEST_PROPERTIES (fixtures, environment) for its tests.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${VEX_TEST_PROPERTIES})
endfunction()

# vex_bench(NAME SOURCES... DEPS ...): a Google Benchmark executable; benchmarks
# are built with the tree but never run by ctest.
function(vex_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # Sources include the shared bench/BenchGame.h from the top of the tree.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  vex_warnings(${name})
endfunction()
