# Shared by the packaging tests (cmake -P scripts): installs the build tree BUILD_DIR
# into the fresh prefix Prefix (what was there is removed first).
function(nuv_install_for_test Prefix)
  file(REMOVE_RECURSE "${Prefix}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${Prefix}" RESULT_VARIABLE _rc)
  if(_rc)
    message(FATAL_ERROR "install failed")
  endif()
endfunction()
