# Installs the whole build into a temporary prefix and makes a disc with the
# installed programs only. Needs every installed target built. Included by
# cmake/Install.cmake once every part's targets exist.
if(TARGET ambrel-cli AND TARGET vobrix AND TARGET pellimore AND TARGET morvane-regsvr
   AND TARGET morvane-reg)
  add_test(NAME Installation
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${PROJECT_BINARY_DIR}
            ${PROJECT_VERSION})
  set_tests_properties(Installation PROPERTIES TIMEOUT 600)
endif()

# The build's own programs and libraries never load libraries from the folder
# they are run in.
add_test(NAME BuildRunpath
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/runpath_test.sh ${PROJECT_BINARY_DIR})
