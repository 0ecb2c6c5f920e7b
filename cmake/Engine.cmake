# The Flash emulator comes from npm, pinned by package-lock.json. It is installed into
# node_modules at build time and copied next to the program as "ruffle/".
find_program(NPM_EXECUTABLE npm REQUIRED)

set(ZANDARI_ENGINE_SRC "${CMAKE_SOURCE_DIR}/node_modules/@ruffle-rs/ruffle")
set(ZANDARI_ENGINE_DIR "${CMAKE_BINARY_DIR}/ruffle")
set(ZANDARI_ENGINE_STAMP "${CMAKE_BINARY_DIR}/ruffle.stamp")

add_custom_command(
  OUTPUT "${ZANDARI_ENGINE_STAMP}"
  COMMAND "${NPM_EXECUTABLE}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${ZANDARI_ENGINE_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${ZANDARI_ENGINE_SRC}" "${ZANDARI_ENGINE_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${ZANDARI_ENGINE_STAMP}"
  DEPENDS "${CMAKE_SOURCE_DIR}/package-lock.json" "${CMAKE_SOURCE_DIR}/package.json"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  COMMENT "Installing the Flash emulator from npm"
  VERBATIM)
add_custom_target(engine_files ALL DEPENDS "${ZANDARI_ENGINE_STAMP}")
