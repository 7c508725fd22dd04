# The Debian package: `cpack` in the build folder (or `cmake --build build --target package`)
# makes quillorn_<version>_<arch>.deb. Everything in it takes its version from the
# project() call.

include(GNUInstallDirs)

set(QUILLORN_HOMEPAGE_URL "https://quillorn.app" CACHE STRING "Homepage named in the package and the AppStream metadata")
set(QUILLORN_PACKAGE_MAINTAINER "Quillorn <packages@quillorn.app>" CACHE STRING "Maintainer of the Debian package")

# The release date is the date of the commit built, so that two builds of one commit
# make the same package.
execute_process(COMMAND git log -1 --format=%cs WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE QUILLORN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE no_date)
execute_process(COMMAND git log -1 --format=%cD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE QUILLORN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(no_date OR QUILLORN_RELEASE_DATE STREQUAL "")
  string(TIMESTAMP QUILLORN_RELEASE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP QUILLORN_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLORN_PACKAGE_MAINTAINER}")
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGED_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PACKAGING_DIR}/com.quillorn.app.metainfo.xml.in ${PACKAGED_DIR}/com.quillorn.app.metainfo.xml @ONLY)
configure_file(${PACKAGING_DIR}/debian/copyright.in ${PACKAGED_DIR}/copyright @ONLY)
configure_file(${PACKAGING_DIR}/debian/changelog.in ${PACKAGED_DIR}/changelog @ONLY)
configure_file(${PACKAGING_DIR}/quillorn.1.in ${PACKAGED_DIR}/quillorn.1 @ONLY)
# Debian wants the changelog compressed, reproducibly (no name or time in the gzip header).
add_custom_command(
  OUTPUT ${PACKAGED_DIR}/changelog.gz
  COMMAND gzip -n -9 -c ${PACKAGED_DIR}/changelog > ${PACKAGED_DIR}/changelog.gz
  DEPENDS ${PACKAGED_DIR}/changelog
  VERBATIM)
add_custom_command(
  OUTPUT ${PACKAGED_DIR}/quillorn.1.gz
  COMMAND gzip -n -9 -c ${PACKAGED_DIR}/quillorn.1 > ${PACKAGED_DIR}/quillorn.1.gz
  DEPENDS ${PACKAGED_DIR}/quillorn.1
  VERBATIM)
add_custom_target(package-documents ALL DEPENDS ${PACKAGED_DIR}/changelog.gz ${PACKAGED_DIR}/quillorn.1.gz)

install(TARGETS quillorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_DIR}/com.quillorn.app.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGED_DIR}/com.quillorn.app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The desktop's icon at every size the window offers (shell/app/CMakeLists.txt).
foreach(size IN LISTS QUILLORN_ICON_SIZES)
  install(FILES ${CMAKE_SOURCE_DIR}/shell/resources/icons/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME com.quillorn.app.png)
endforeach()
install(FILES ${PACKAGED_DIR}/copyright ${PACKAGED_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillorn)
install(FILES ${PACKAGED_DIR}/quillorn.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillorn)
set(CPACK_PACKAGE_VENDOR Quillorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILLORN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillorn_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLORN_HOMEPAGE_URL}")
# CPack indents the lines after the first itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "learning client for students, online and offline
Quillorn signs a student in to the school's content server, lists the courses
assigned to the account and downloads them for study without a connection:
lesson text, PDF documents, video and audio, and the course assessment.
Progress and results are sent back when the student syncs while online.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the executable links come from dpkg-shlibdeps; it cannot see what the web
# view loads at run time, which is listed here:
#  - libgl1-mesa-dri: the web process aborts without a GL driver ("Could not create
#    surfaceless EGL display"), even when it rasterises on the CPU;
#  - the GStreamer plugins: video and audio of lessons (WebM, MP4 with H.264 and AAC,
#    Ogg), and the GL elements the web view uses to show video frames.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libgl1-mesa-dri, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, gstreamer1.0-gl")
include(CPack)
