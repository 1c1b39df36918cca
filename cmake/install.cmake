# Installs the library the way distributions lay C libraries out: the shared
# object, the header, a pkg-config file and a CMake package with the
# imported target pkg_utils::pkg_utils.
include(CMakePackageConfigHelpers)

install(TARGETS pkg_utils EXPORT pkg_utils_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/pkg_utils)
install(EXPORT pkg_utils_targets
  NAMESPACE pkg_utils::
  FILE pkg_utilsTargets.cmake
  DESTINATION ${cmake_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pkg_utilsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/pkg_utilsConfig.cmake
  INSTALL_DESTINATION ${cmake_package_dir})
# Before 1.0 every minor release may change the interface, so a request for
# 0.1 is not met by 0.2 nor the other way round; from 1.0 on, the major
# version alone decides.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(version_compatibility SameMinorVersion)
else()
  set(version_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/pkg_utilsConfigVersion.cmake
  COMPATIBILITY ${version_compatibility})
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/pkg_utilsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/pkg_utilsConfigVersion.cmake
  DESTINATION ${cmake_package_dir})

# pkg-config paths relative to ${prefix}, unless a directory was given absolute.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# The prefix is the one the files are installed to, which
# `cmake --install --prefix` may change after configuring: it is written in
# at install time.
set(pc_PREFIX "@PKG_UTILS_INSTALL_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pkg_utils.pc.in ${CMAKE_CURRENT_BINARY_DIR}/pkg_utils.pc.in @ONLY)
install(CODE "
  set(PKG_UTILS_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/pkg_utils.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/pkg_utils.pc\" @ONLY)
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pkg_utils.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
