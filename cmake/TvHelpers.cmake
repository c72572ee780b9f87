# tv_module(NAME DIR DEPS...) builds every .cpp under DIR into the static library NAME.
# New files are picked up on the next configure; no list to keep by hand.
function(tv_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_definitions(${name} PUBLIC TV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# tv_test_suite(NAME DIR LIBS...) builds every .cpp under DIR into one GoogleTest program
# registered with ctest. The shared test main points TV_USER_DIR at a fresh temporary folder.
function(tv_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tv_test_support ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TV_RES_DIR=${TV_RES_DIR};TV_TEST_OUTPUT=${TV_TEST_OUTPUT_DIR};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# tv_bench(NAME SOURCE LIBS...) builds one Google Benchmark program.
function(tv_bench name)
  # The bench list is merged line by line, so a line may appear twice: build it once.
  if(TARGET bench_${name})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources OR NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(bench_${name} ${sources})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARGN})
endfunction()
