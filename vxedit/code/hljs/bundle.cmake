# highlight.js comes from npm at build time: the pinned version is installed from the lock file
# into the build folder, bundle.js joins its core, the editor's languages and our glue into one
# script, and the script is embedded as the resource ":/vxedit/code/highlight_bundle.js".
find_program(VX_NODE NAMES node nodejs REQUIRED)
find_program(VX_NPM npm REQUIRED)

set(vx_hljs_src ${CMAKE_CURRENT_SOURCE_DIR}/code/hljs)
set(vx_hljs_bin ${CMAKE_CURRENT_BINARY_DIR}/hljs)
set(vx_hljs_installed ${vx_hljs_bin}/node_modules/highlight.js/package.json)
set(vx_hljs_bundle ${vx_hljs_bin}/highlight_bundle.js)

add_custom_command(
  OUTPUT ${vx_hljs_installed}
  COMMAND ${CMAKE_COMMAND} -DNPM=${VX_NPM} -DSRC=${vx_hljs_src} -DDEST=${vx_hljs_bin}
          -P ${vx_hljs_src}/npm_ci.cmake
  DEPENDS ${vx_hljs_src}/package.json ${vx_hljs_src}/package-lock.json ${vx_hljs_src}/npm_ci.cmake
  COMMENT "Installing highlight.js from npm"
  VERBATIM)
add_custom_command(
  OUTPUT ${vx_hljs_bundle}
  COMMAND ${VX_NODE} ${vx_hljs_src}/bundle.js ${vx_hljs_bin}/node_modules ${vx_hljs_bundle}
  DEPENDS ${vx_hljs_installed} ${vx_hljs_src}/bundle.js ${vx_hljs_src}/prelude.js ${vx_hljs_src}/glue.js
  COMMENT "Bundling highlight.js"
  VERBATIM)
qt_add_resources(vxedit vxedit_hljs PREFIX /vxedit/code BASE ${vx_hljs_bin} FILES ${vx_hljs_bundle})
