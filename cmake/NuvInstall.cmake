include(CMakePackageConfigHelpers)

install(TARGETS nuvcalqpack EXPORT nuvcalqpackTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/nuv DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(EXPORT nuvcalqpackTargets NAMESPACE nuvcalqpack::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nuvcalqpack)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/nuvcalqpackConfig.cmake.in
  ${PROJECT_BINARY_DIR}/nuvcalqpackConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nuvcalqpack)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nuvcalqpackConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nuvcalqpackConfig.cmake
              ${PROJECT_BINARY_DIR}/nuvcalqpackConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/nuvcalqpack)

# The pkg-config file finds its prefix from its own place (${pcfiledir}), so that an
# install to any prefix (cmake --install --prefix) or a moved prefix stays usable.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(NUV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _nuv_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" _nuv_pc_up "${_nuv_pc_up}")
  set(NUV_PC_PREFIX "\${pcfiledir}/${_nuv_pc_up}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/nuvcalqpack.pc.in
  ${PROJECT_BINARY_DIR}/nuvcalqpack.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nuvcalqpack.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nuvcalqpack)
