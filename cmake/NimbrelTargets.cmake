# Sources are collected per folder, so that adding a file to a subsystem
# needs no change here.
function(nimbrel_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The tests' single-instance locks and sockets live in a folder of this
# build: a window the developer runs, or another build's tests, never
# receive the commands of these tests.
set(NIMBREL_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${NIMBREL_TEST_RUNTIME_DIR})
file(CHMOD ${NIMBREL_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# One GoogleTest executable per folder under tests/.
function(nimbrel_add_test_folder name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${T_LIBS} nimbrel_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS "${name};${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
  # The environment is set after discovery by a file of our own: a list value
  # passed through gtest_discover_tests' PROPERTIES loses its semicolons, so
  # only the first variable would arrive. Desktop settings that an apply
  # writes (the pointer settings) go to a store of the test process, never to
  # the desktop of whoever runs the tests.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_env.cmake)
  file(WRITE ${env_file}
       "if(test_${name}_TESTS)\n"
       "  set_tests_properties(\${test_${name}_TESTS} PROPERTIES ENVIRONMENT "
       "\"NIMBREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};NIMBREL_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen;GSETTINGS_BACKEND=memory;XDG_RUNTIME_DIR=${NIMBREL_TEST_RUNTIME_DIR}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
