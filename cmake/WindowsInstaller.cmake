# The per-user installer, included from cmake/WindowsExecutable.cmake: NSIS makes
# quillorn-<version>-setup-x64.exe beside the program (named after the product: Windows
# treats a program called setup.exe as an old installer and applies compatibility shims).
find_program(MAKENSIS makensis REQUIRED)
set(QUILLORN_INSTALLER ${CMAKE_BINARY_DIR}/quillorn-${PROJECT_VERSION}-setup-x64.exe)
set(INSTALLER_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/quillorn.nsi)
add_custom_command(
  OUTPUT ${QUILLORN_INSTALLER}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DEXE_FILE=$<TARGET_FILE:quillorn>
          -DLOADER_FILE=${WEBVIEW2_LOADER_DLL} -DICON_FILE=${QUILLORN_ICO_FILE} -DOUT_FILE=${QUILLORN_INSTALLER}
          ${INSTALLER_SCRIPT}
  DEPENDS quillorn ${INSTALLER_SCRIPT} ${QUILLORN_ICO_FILE} ${WEBVIEW2_LOADER_DLL}
  COMMENT "Making the installer ${QUILLORN_INSTALLER}"
  VERBATIM)
add_custom_target(installer ALL DEPENDS ${QUILLORN_INSTALLER})

if(QUILLORN_BUILD_TESTS)
  add_test(NAME windows-installer
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/installer_test.sh ${QUILLORN_INSTALLER} $<TARGET_FILE:quillorn> ${WEBVIEW2_LOADER_DLL})
  set_tests_properties(windows-installer PROPERTIES ENVIRONMENT "${QUILLORN_WINE_ENVIRONMENT}" TIMEOUT 600)
endif()
