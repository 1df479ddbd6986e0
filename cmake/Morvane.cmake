# morvane_part(NAME DIR): adds DIR and tests/DIR (when present) if NAME is
# among MORVANE_PARTS, or when MORVANE_PARTS is "all".
function(morvane_part name dir)
  if(NOT MORVANE_PARTS STREQUAL "all" AND NOT name IN_LIST MORVANE_PARTS)
    return()
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
  if(MORVANE_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests/${dir}/CMakeLists.txt)
    add_subdirectory(tests/${dir} ${PROJECT_BINARY_DIR}/tests/${dir})
  endif()
  if(MORVANE_BENCH AND EXISTS ${PROJECT_SOURCE_DIR}/bench/${dir}/CMakeLists.txt)
    add_subdirectory(bench/${dir} ${PROJECT_BINARY_DIR}/bench/${dir})
  endif()
endfunction()

# Tests labelled `sanitize` (data loss, signals, broken media) run once more
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test.sh). The target `sanitize_tests` builds just what they need:
# morvane_test() adds its program when given LABELS sanitize; a test that is
# a script names the targets it runs with morvane_sanitize_needs(TARGET...).
function(morvane_sanitize_needs)
  set_property(GLOBAL APPEND PROPERTY MORVANE_SANITIZE_TARGETS ${ARGN})
endfunction()

function(morvane_add_sanitize_target)
  get_property(targets GLOBAL PROPERTY MORVANE_SANITIZE_TARGETS)
  add_custom_target(sanitize_tests)
  if(targets)
    list(REMOVE_DUPLICATES targets)
    add_dependencies(sanitize_tests ${targets})
  endif()
endfunction()
if(MORVANE_TESTS)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL morvane_add_sanitize_target)
endif()

# morvane_test(NAME SOURCES... LIBS ...): a GoogleTest executable whose
# tests are registered with CTest one by one. Every test gets its own
# registry folder and documents folder so tests never touch the user's.
#
# Test programs build quickly: their sources are compiled together in
# batches (a unity build; names in anonymous namespaces must differ between
# the files of one program) on the test framework's precompiled header.
function(morvane_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} morvane_test_support GTest::gtest GTest::gtest_main
    Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The options the shared precompiled header was made with (tests/support).
  target_compile_options(${name} PRIVATE -fPIC -pthread)
  target_precompile_headers(${name} REUSE_FROM morvane_test_pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # One variable per property: gtest_discover_tests splits list values.
  set(props TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "MORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    ENVIRONMENT_MODIFICATION "MORVANE_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
  target_compile_definitions(${name} PRIVATE
    MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MORVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if("sanitize" IN_LIST T_LABELS)
    morvane_sanitize_needs(${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# Installed programs and libraries find the libraries of the installation
# relative to themselves, wherever the prefix is: bin/../lib and lib/../lib.
# The build tree has the same shape and the same RUNPATH. CMake's own build
# RUNPATH is padded with empty entries for rewriting at install, and an empty
# entry makes the loader look in the current folder first: a program run
# from a folder of videos would take a libavutil.so.57 found there.
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# morvane_install(TARGET...): installs programs into bin/ and shared
# libraries into lib/ of the prefix, the shape the build tree already has.
function(morvane_install)
  foreach(target IN LISTS ARGN)
    install(TARGETS ${target} RUNTIME DESTINATION bin LIBRARY DESTINATION lib)
  endforeach()
endfunction()

# The installation (cmake/Install.cmake) names targets of every part, so it
# runs once the top CMakeLists.txt has added them all.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL include ${PROJECT_SOURCE_DIR}/cmake/Install.cmake)
