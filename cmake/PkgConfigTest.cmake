# Installs the built library into a scratch prefix, moves the prefix elsewhere, then
# builds tests/package/consumer.cpp with the flags pkg-config gives for it and runs it
# with the run-time library path of the moved prefix.
include("${CMAKE_CURRENT_LIST_DIR}/PackageTestInstall.cmake")
set(_root "${BUILD_DIR}/pkgconfig-test")
set(_installed "${_root}/installed")
set(_prefix "${_root}/moved")
file(REMOVE_RECURSE "${_root}")
nuv_install_for_test("${_installed}")
file(RENAME "${_installed}" "${_prefix}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${_prefix}/${LIBDIR}/pkgconfig"
                  ${PKG_CONFIG} --cflags --libs nuvcalqpack
                OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "pkg-config does not know nuvcalqpack")
endif()
message(STATUS "pkg-config: ${_flags}")
string(FIND "${_flags}" "-I${_prefix}/" _at)
if(_at LESS 0)
  message(FATAL_ERROR "the flags do not point into the moved prefix ${_prefix}")
endif()
separate_arguments(_flags UNIX_COMMAND "${_flags}")
set(_extra "")
if(SANITIZE)
  set(_extra "-fsanitize=address,undefined")
endif()
execute_process(COMMAND ${CXX} "${SOURCE_DIR}/tests/package/consumer.cpp" ${_flags} ${_extra}
                  -o "${_root}/consumer"
                RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${_prefix}/${LIBDIR}" "${_root}/consumer"
                RESULT_VARIABLE _rc)
if(_rc)
  message(FATAL_ERROR "the consumer failed")
endif()
