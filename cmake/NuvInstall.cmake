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

configure_file(${PROJECT_SOURCE_DIR}/cmake/nuvcalqpack.pc.in
  ${PROJECT_BINARY_DIR}/nuvcalqpack.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nuvcalqpack.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nuvcalqpack)
