# Install rules and the Debian (and, where rpmbuild exists, RPM) package.
#
# The program carries its configuration and front end compiled in, so an
# installation is the binary, the desktop entry that hands `lumivane:` links to
# it, the icons that entry names, and the package's own documents. The names and
# numbers come from config/app.json and the desktop entry, so the package cannot
# drift from what the program reports about itself.

include(GNUInstallDirs)

set(_app_json_path "${PROJECT_SOURCE_DIR}/config/app.json")
set(_desktop_entry "${PROJECT_SOURCE_DIR}/packaging/lumivane.desktop")
set(_changelog "${PROJECT_SOURCE_DIR}/packaging/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${_app_json_path}" "${_desktop_entry}" "${_changelog}")

file(READ "${_app_json_path}" _app_json)
string(JSON _identifier GET "${_app_json}" identifier)
string(JSON _version GET "${_app_json}" version)
string(JSON _package_name GET "${_app_json}" package packageName)
string(JSON _summary GET "${_app_json}" package description)
string(JSON _vendor GET "${_app_json}" package authors)
string(JSON _rpm_release GET "${_app_json}" packaging rpm release)
string(JSON _rpm_epoch GET "${_app_json}" packaging rpm epoch)

if(NOT _version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "config/app.json has version ${_version}, the project ${PROJECT_VERSION}")
endif()

# The newest changelog entry must describe the version being packaged, or the
# package's history would lie about what it contains.
file(STRINGS "${_changelog}" _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^${_package_name} \\(${_version}\\) ")
  message(FATAL_ERROR "packaging/changelog must open with an entry for ${_package_name} (${_version})")
endif()

# Icon files are named after the desktop entry's Icon= key, which is how the
# desktop finds them in the icon theme.
file(STRINGS "${_desktop_entry}" _icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" _icon_name "${_icon_line}")
if(_icon_name STREQUAL "")
  message(FATAL_ERROR "packaging/lumivane.desktop names no Icon=")
endif()

if(TARGET lumivane)
  install(TARGETS lumivane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Desktops look the entry up by its file name, which must be the identifier.
install(FILES "${_desktop_entry}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${_identifier}.desktop)

# From the packaging icon list, the PNGs named WxH.png or WxH@Sx.png go to the
# icon theme's folder for that size and scale (WxH or WxH@S); the other formats
# in the list are for other systems.
string(JSON _icon_count LENGTH "${_app_json}" packaging icons)
math(EXPR _last_icon "${_icon_count} - 1")
foreach(_index RANGE ${_last_icon})
  string(JSON _icon GET "${_app_json}" packaging icons ${_index})
  get_filename_component(_icon_file "${_icon}" NAME)
  if(_icon_file MATCHES "^([0-9]+x[0-9]+)(@([0-9]+)x)?\\.png$")
    set(_theme_folder "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_3)
      string(APPEND _theme_folder "@${CMAKE_MATCH_3}")
    endif()
    install(FILES "${PROJECT_SOURCE_DIR}/${_icon}"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_theme_folder}/apps
            RENAME ${_icon_name}.png)
    list(APPEND _theme_folders /usr/share/icons/hicolor/${_theme_folder}
         /usr/share/icons/hicolor/${_theme_folder}/apps)
  endif()
endforeach()

# Debian wants the changelog compressed at the highest level and without a time
# stamp (gzip -9n), so two builds of one version give the same package.
set(_changelog_gz "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(
  OUTPUT "${_changelog_gz}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/packaging"
  COMMAND gzip -9n -c "${_changelog}" > "${_changelog_gz}"
  DEPENDS "${_changelog}"
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS "${_changelog_gz}")
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${_package_name})
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${_changelog_gz}" DESTINATION ${_doc_dir})

# Package settings.
set(CPACK_PACKAGE_NAME ${_package_name})
set(CPACK_PACKAGE_VERSION ${_version})
set(CPACK_PACKAGE_VENDOR ${_vendor})
set(CPACK_PACKAGE_CONTACT "Lumivane <desktop@lumivane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${_summary})
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_SOURCE_DIR}/packaging/description")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
# The source package (target package_source) is the tree without build output.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/\\\\.cache/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tray's indicator library is opened with dlopen by name, so dpkg-shlibdeps
# cannot see it; either of the two names the tray tries will do.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libayatana-appindicator3-1 | libappindicator3-1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

find_program(RPMBUILD_PROGRAM rpmbuild)
if(RPMBUILD_PROGRAM)
  list(APPEND CPACK_GENERATOR RPM)
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_RELEASE ${_rpm_release})
  # CPack writes no Epoch line for an epoch of 0, so state it in the preamble.
  set(CPACK_RPM_SPEC_MORE_DEFINE "Epoch: ${_rpm_epoch}")
  set(CPACK_RPM_PACKAGE_LICENSE "Proprietary")
  set(CPACK_RPM_PACKAGE_GROUP "Applications/Internet")
  # The soname, not a package name: distributions name the package differently.
  set(CPACK_RPM_PACKAGE_REQUIRES "libayatana-appindicator3.so.1()(64bit)")
  # These folders belong to the icon theme and the desktop, not to this package.
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/share/applications /usr/share/icons /usr/share/icons/hicolor ${_theme_folders})
endif()

include(CPack)
