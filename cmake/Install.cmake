# What `cmake --install BUILD --prefix P` puts under P: the programs in P/bin,
# the component libraries and the component runtime in P/lib, data in
# P/share/morvane (presets; translations and animations go there too). The
# folders each part installs for itself (the converter installs ambrel-cli
# and the presets) are not repeated here.
#
# Installing registers nothing and writes no settings: P/bin/morvane-register
# registers the components and names the burner afterwards (see README.md).
set(morvane_installed_targets
  morvane_registry morvane_com morvane-regsvr morvane-reg
  pellimore pellimore-convert
  vobrix
  torvesk-cli)
foreach(target IN LISTS morvane_installed_targets)
  if(TARGET ${target})
    morvane_install(${target})
  endif()
endforeach()

# The step after installing, also beside the build's programs.
configure_file(${PROJECT_SOURCE_DIR}/cmake/morvane-register.sh
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morvane-register COPYONLY)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/morvane-register.sh DESTINATION bin
  RENAME morvane-register)

# The installation's own test (a deferred call may not add folders).
if(MORVANE_TESTS)
  include(${PROJECT_SOURCE_DIR}/tests/install/install_test.cmake)
endif()
