# One static library per folder: every .cpp beside the CMakeLists is a source,
# every .cpp under tests/ goes into <name>_tests.
#
#   kvr_library(vy_platform DEPS vy_base PRIVATE_DEPS Threads::Threads TEST_DEPS ... TEST_LABELS ...)
function(kvr_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    # A folder whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(KVR_BUILD_TESTS)
    kvr_test_executable(${name}_tests ${name} tests "${ARG_TEST_DEPS}" "${ARG_TEST_LABELS}")
  endif()
endfunction()

# One GoogleTest executable over <folder>/<subfolder>/*.cpp, linked with the library.
function(kvr_test_executable target library subfolder deps labels)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${library} kvr_testing GTest::gtest GTest::gmock ${deps})
  set(label_property "")
  if(labels)
    set(label_property LABELS ${labels})
  endif()
  # Discovered when ctest runs, so each test is its own process and ctest -j spreads them.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ${label_property}
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/lsan.supp")
endfunction()
