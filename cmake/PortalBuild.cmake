# Builds the portal (npm ci when node_modules does not match the lockfile, then the bundler) into dist/.
# Every file under portal/ is a dependency, so an edited view always reaches the catalogue.

find_program(NODE_EXECUTABLE node REQUIRED)
find_program(NPM_EXECUTABLE npm REQUIRED)

# A second build against another server (the browser tests' own) sets its own folder, so
# the two builds never overwrite each other's portal.
set(QUILLORN_DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Where the portal build writes its output")
set(PORTAL_NODE_MODULES_STAMP ${CMAKE_SOURCE_DIR}/node_modules/.package-lock.json)
set(PORTAL_BUILD_STAMP ${CMAKE_BINARY_DIR}/portal-build.stamp)

file(GLOB_RECURSE PORTAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/portal/*)

# Rewritten only when a setting changes, so a new server URL rebuilds the portal.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/portal-settings.txt CONTENT "server=${QUILLORN_SERVER_URL}\n")

add_custom_command(
  OUTPUT ${PORTAL_NODE_MODULES_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/npm-ci-if-needed.sh
  DEPENDS ${CMAKE_SOURCE_DIR}/package-lock.json ${CMAKE_SOURCE_DIR}/package.json
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Installing the portal's npm packages"
  VERBATIM)

add_custom_command(
  OUTPUT ${PORTAL_BUILD_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env QUILLORN_SERVER_URL=${QUILLORN_SERVER_URL}
          ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/portal/build.mjs --out ${QUILLORN_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PORTAL_BUILD_STAMP}
  DEPENDS ${PORTAL_SOURCES} ${PORTAL_NODE_MODULES_STAMP} ${CMAKE_BINARY_DIR}/portal-settings.txt
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Building the portal into dist/"
  VERBATIM)

add_custom_target(portal DEPENDS ${PORTAL_BUILD_STAMP})
