# The Windows program, included from shell/app/CMakeLists.txt: quillorn.exe with its
# resources (version block, icon, manifest) and WebView2Loader.dll beside it.
enable_language(RC)

set(WINDOWS_RESOURCES ${CMAKE_SOURCE_DIR}/shell/resources/windows)

# The icon from the same PNGs as the Linux window and desktop icons: 32-bit images, the
# largest stored as PNG, as Windows does for 256 pixels.
set(QUILLORN_ICO_FILE ${GENERATED_DIR}/quillorn.ico)
set(ico_arguments -b 32)
foreach(size IN LISTS QUILLORN_ICON_SIZES)
  if(size EQUAL 256)
    list(APPEND ico_arguments -r ${CMAKE_SOURCE_DIR}/shell/resources/icons/icon-${size}.png)
  else()
    list(APPEND ico_arguments ${CMAKE_SOURCE_DIR}/shell/resources/icons/icon-${size}.png)
  endif()
endforeach()
find_program(ICOTOOL icotool REQUIRED)
add_custom_command(
  OUTPUT ${QUILLORN_ICO_FILE}
  COMMAND ${ICOTOOL} -c -o ${QUILLORN_ICO_FILE} ${ico_arguments}
  DEPENDS ${ICON_FILES}
  COMMENT "Making the Windows icon"
  VERBATIM)

set(QUILLORN_MANIFEST_FILE ${WINDOWS_RESOURCES}/quillorn.manifest)
configure_file(${WINDOWS_RESOURCES}/quillorn.rc.in ${GENERATED_DIR}/quillorn.rc @ONLY)
# windres reports no dependencies of its own.
set_source_files_properties(${GENERATED_DIR}/quillorn.rc PROPERTIES OBJECT_DEPENDS "${QUILLORN_ICO_FILE};${QUILLORN_MANIFEST_FILE}")

add_executable(quillorn WIN32
  main_win32.cpp
  app_description.cpp
  main_web_view_settings.cpp
  host/host.cpp
  host/window_services.cpp
  ${GENERATED_DIR}/quillorn.rc)
target_include_directories(quillorn PRIVATE . ../platform ${GENERATED_DIR})
target_link_libraries(quillorn PRIVATE quillorn_startup quillorn_catalogue quillorn_window_icons quillorn_platform Threads::Threads)
target_compile_options(quillorn PRIVATE -Wall -Wextra)
# Wide-character entry point (wWinMain); -mwindows (from WIN32 above) makes it a GUI program.
# A release drops the symbols and the debug information MinGW's static runtime carries.
target_link_options(quillorn PRIVATE -municode $<$<CONFIG:Release,MinSizeRel>:-s>)
set_target_properties(quillorn PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The loader the program loads at run time sits beside it, as in the installed folder.
add_custom_command(TARGET quillorn POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEBVIEW2_LOADER_DLL} ${CMAKE_BINARY_DIR}/WebView2Loader.dll
  VERBATIM)

include(${CMAKE_SOURCE_DIR}/cmake/WindowsInstaller.cmake)

if(QUILLORN_BUILD_TESTS)
  # Debian's pefile is installed for Debian's own Python only.
  add_test(NAME windows-executable-resources
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/windows/check_executable.py $<TARGET_FILE:quillorn>)
endif()
