# Installs the built library into a scratch prefix, then configures, builds and runs
# tests/package against it with find_package(nuvcalqpack).
include("${CMAKE_CURRENT_LIST_DIR}/PackageTestInstall.cmake")
set(_prefix "${BUILD_DIR}/package-test/prefix")
set(_build "${BUILD_DIR}/package-test/build")
file(REMOVE_RECURSE "${BUILD_DIR}/package-test")
nuv_install_for_test("${_prefix}")
set(_flags "")
if(SANITIZE)
  set(_flags "-fsanitize=address,undefined")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/package" -B "${_build}"
                  -DCMAKE_PREFIX_PATH=${_prefix} -DCMAKE_CXX_COMPILER=${CXX}
                  "-DCMAKE_CXX_FLAGS=${_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${_flags}"
                RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${_build}" RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND "${_build}/consumer" RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "the consumer failed")
endif()
