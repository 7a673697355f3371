# Installs the locked packages of SRC into DEST with NPM, or stops the build saying why.
file(COPY ${SRC}/package.json ${SRC}/package-lock.json DESTINATION ${DEST})
execute_process(
  COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts --loglevel=error --fetch-retries=1 --fetch-timeout=60000
  WORKING_DIRECTORY ${DEST}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm could not install highlight.js (exit ${result}); the build needs the npm "
                      "registry once, or its packages in npm's cache. Check the network and the npm "
                      "configuration, then build again.")
endif()
