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
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} kvr_testing GTest::gtest GTest::gmock ${ARG_TEST_DEPS})
      set(labels "")
      if(ARG_TEST_LABELS)
        set(labels LABELS ${ARG_TEST_LABELS})
      endif()
      # Discovered when ctest runs, so each test is its own process and ctest -j spreads them.
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES TIMEOUT 300 ${labels}
                           ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testing/lsan.supp")
    endif()
  endif()
endfunction()
