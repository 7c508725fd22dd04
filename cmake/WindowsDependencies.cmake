# The libraries of the Windows build. Debian ships Brotli and GoogleTest built for Linux
# only, so both are built here from Debian's sources with the cross compiler;
# nlohmann-json is headers only; the WebView2 SDK comes from NuGet. Each is fetched once:
# Brotli's source into QUILLORN_SOURCE_CACHE (kept when a build folder is removed), the
# SDK into the build folder.

set(QUILLORN_SOURCE_CACHE ${CMAKE_SOURCE_DIR}/build/source-cache CACHE PATH "Where Debian source packages for the Windows build are kept")

# Runs a command at configure time and stops with its output when it fails.
function(quillorn_run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
endfunction()

# Brotli: Debian's source package, its patches applied. Pinned to the version Debian 12's
# binary packages are built from, so both builds compress alike.
set(BROTLI_DEBIAN_VERSION 1.0.9-2)
set(BROTLI_SOURCE_DIR ${QUILLORN_SOURCE_CACHE}/brotli-${BROTLI_DEBIAN_VERSION})
if(NOT EXISTS ${BROTLI_SOURCE_DIR}/CMakeLists.txt)
  find_program(APT_GET apt-get REQUIRED)
  find_program(DPKG_SOURCE dpkg-source REQUIRED)
  set(downloads ${QUILLORN_SOURCE_CACHE}/downloads)
  file(MAKE_DIRECTORY ${downloads})
  message(STATUS "Fetching Debian's brotli ${BROTLI_DEBIAN_VERSION} source package")
  # --only-source: "brotli" is also a binary package, whose version apt would look for.
  quillorn_run_or_fail("apt-get source brotli (scripts/install-deps.sh adds the deb-src entry it needs)"
    ${APT_GET} source --only-source --download-only brotli=${BROTLI_DEBIAN_VERSION}
    WORKING_DIRECTORY ${downloads})
  file(REMOVE_RECURSE ${BROTLI_SOURCE_DIR}.partial)
  quillorn_run_or_fail("dpkg-source -x brotli"
    ${DPKG_SOURCE} -x ${downloads}/brotli_${BROTLI_DEBIAN_VERSION}.dsc ${BROTLI_SOURCE_DIR}.partial)
  file(RENAME ${BROTLI_SOURCE_DIR}.partial ${BROTLI_SOURCE_DIR})
endif()
# Bundled: no install rules; no tests of Brotli's own; only the static libraries we link.
set(BROTLI_BUNDLED_MODE ON)
set(BROTLI_DISABLE_TESTS ON)
# Brotli 1.0.9 asks for CMake 2.8.6 and its old project() behaviour.
set(CMAKE_WARN_DEPRECATED OFF CACHE BOOL "" FORCE)
set(CMAKE_POLICY_DEFAULT_CMP0048 NEW)
add_subdirectory(${BROTLI_SOURCE_DIR} ${CMAKE_BINARY_DIR}/brotli EXCLUDE_FROM_ALL)
add_library(quillorn_brotli INTERFACE)
target_link_libraries(quillorn_brotli INTERFACE brotlienc-static brotlidec-static)

# nlohmann-json: the headers of Debian's package, without the rest of /usr/include, which
# holds glibc's headers and must never meet MinGW's.
find_path(NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT NLOHMANN_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps.sh)")
endif()
file(COPY ${NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/nlohmann-json/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/nlohmann-json/include)

# GoogleTest: the sources Debian's googletest package installs.
if(QUILLORN_BUILD_TESTS)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest not found: install googletest (scripts/install-deps.sh)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The WebView2 SDK: only its header and the x64 loader DLL are used. The loader is loaded
# at run time, so the SDK's MSVC libraries are never linked.
set(WEBVIEW2_SDK_VERSION 1.0.3719.77)
set(WEBVIEW2_SDK_SHA256 2f6be3a10a1a8d6d1fde986af4131dab344f8181fffe75590824e0f4b037ed73)
set(nuget_folder ${CMAKE_BINARY_DIR}/nuget)
set(WEBVIEW2_SDK_DIR ${nuget_folder}/microsoft.web.webview2/${WEBVIEW2_SDK_VERSION})
set(webview2_package ${WEBVIEW2_SDK_DIR}/microsoft.web.webview2.${WEBVIEW2_SDK_VERSION}.nupkg)
if(NOT EXISTS ${webview2_package})
  find_program(DOTNET dotnet)
  if(NOT DOTNET)
    message(FATAL_ERROR "The .NET SDK (dotnet) restores the WebView2 SDK from NuGet; it is not on the PATH")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/webview2-sdk/WebView2Sdk.csproj.in ${nuget_folder}/restore/WebView2Sdk.csproj @ONLY)
  message(STATUS "Restoring Microsoft.Web.WebView2 ${WEBVIEW2_SDK_VERSION} from NuGet")
  quillorn_run_or_fail("dotnet restore of the WebView2 SDK"
    ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
    ${DOTNET} restore ${nuget_folder}/restore/WebView2Sdk.csproj --packages ${nuget_folder})
endif()
file(SHA256 ${webview2_package} webview2_package_hash)
if(NOT webview2_package_hash STREQUAL WEBVIEW2_SDK_SHA256)
  file(REMOVE_RECURSE ${WEBVIEW2_SDK_DIR})
  message(FATAL_ERROR "The WebView2 SDK package's SHA-256 is ${webview2_package_hash}, not the pinned ${WEBVIEW2_SDK_SHA256}; removed it")
endif()
set(WEBVIEW2_LOADER_DLL ${WEBVIEW2_SDK_DIR}/build/native/x64/WebView2Loader.dll)
# GCC ignores the header's MSVC interface ids; __uuidof needs them declared its way.
set(WEBVIEW2_HEADER ${WEBVIEW2_SDK_DIR}/build/native/include/WebView2.h)
set(WEBVIEW2_GENERATED_DIR ${CMAKE_BINARY_DIR}/webview2-generated)
file(MAKE_DIRECTORY ${WEBVIEW2_GENERATED_DIR})
set(WEBVIEW2_INTERFACES_TOOL ${CMAKE_SOURCE_DIR}/shell/tools/webview2_interfaces.py)
quillorn_run_or_fail("Declaring the WebView2 interface ids"
  /usr/bin/python3 ${WEBVIEW2_INTERFACES_TOOL} ${WEBVIEW2_HEADER} uuids ${WEBVIEW2_GENERATED_DIR}/webview2_uuids.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WEBVIEW2_INTERFACES_TOOL})
add_library(webview2_sdk INTERFACE)
target_include_directories(webview2_sdk SYSTEM INTERFACE
  ${WEBVIEW2_SDK_DIR}/build/native/include
  ${WEBVIEW2_GENERATED_DIR}
  ${CMAKE_SOURCE_DIR}/shell/platform/mingw_shims)

# Wine runs the Windows tests here, all in one prefix per build folder: making a prefix
# takes seconds, and the first program run in it makes it.
set(QUILLORN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(QUILLORN_WINE_ENVIRONMENT WINEPREFIX=${QUILLORN_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
