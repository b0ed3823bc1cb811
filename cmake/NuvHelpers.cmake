include(GNUInstallDirs)

# Flags of every library translation unit: strict IEEE arithmetic, warnings on.
set(NUV_LIBRARY_OPTIONS -Wall -Wextra -ffp-contract=off -fno-fast-math)

# nuv_add_module(<name>): compiles nuv/<name>/*.cpp into the object library nuv_<name>
# and adds it to the shared library. A module without sources adds nothing.
function(nuv_add_module name)
  file(GLOB _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/nuv/${name}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  add_library(nuv_${name} OBJECT ${_sources})
  target_include_directories(nuv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(nuv_${name} PRIVATE ${NUV_LIBRARY_OPTIONS})
  target_compile_definitions(nuv_${name} PRIVATE NUV_BUILDING_LIBRARY)
  set_target_properties(nuv_${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_sources(nuvcalqpack PRIVATE $<TARGET_OBJECTS:nuv_${name}>)
endfunction()

# nuv_add_module_test(<name>): one GoogleTest executable per module from tests/<name>/*.cpp.
function(nuv_add_module_test name)
  file(GLOB _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE nuvcalqpack GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(test_${name} PRIVATE -Wall -Wextra -ffp-contract=off)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()
