# Installs the Python module into a fresh prefix and imports it from there, with the
# build tree out of sight: cmake -DBUILD_DIR=... -DPYTHON=... -DMODULE_DIR=... -P InstallTest.cmake
set(_prefix "${BUILD_DIR}/python-install-test")
file(REMOVE_RECURSE "${_prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component python --prefix "${_prefix}"
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cmake --install of the python component failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "PYTHONPATH=${_prefix}/${MODULE_DIR}" "${PYTHON}" -c
          "import nuvcalqpack as n, os; assert os.path.dirname(n.__file__).startswith('${_prefix}'); print(n.__file__, n.TVector.from_numpy([1.0, 2.0, 6.0]).Sum())"
  WORKING_DIRECTORY "${_prefix}"
  RESULT_VARIABLE _rc)
file(REMOVE_RECURSE "${_prefix}")
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the installed module does not import")
endif()
