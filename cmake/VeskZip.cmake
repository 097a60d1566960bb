# vz_library(name DEPS ...): a static library of every .cpp in the calling folder.
function(vz_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vz_test(name DEPS ...): one GoogleTest executable of every .cpp in the calling folder.
# Tests are discovered when ctest runs, so a build never waits on a test binary.
function(vz_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;SOURCES;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VZ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A list-valued ENVIRONMENT does not survive discovery at test time, so the variables are
  # set by running each test through env.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "env;KIT_BACKEND=headless;${ARG_ENVIRONMENT}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
