# Helpers shared by every folder: one static library per lib/ folder, one
# test executable per folder built from its *_test.cpp files.

# qln_library(<name> [DEPS <targets>...])
# Builds every *.cpp of the current folder except *_test.cpp and main.cpp.
function(qln_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "(_test|/main)\\.cpp$")
  if(NOT srcs)
    # A folder that holds headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} m)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} m)
endfunction()

# qln_tests(<name> DEPS <targets>...)
# One GoogleTest executable from every *_test.cpp of the current folder.
function(qln_tests name)
  if(NOT QLN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/test_support)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QLN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QLN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Every test runs under a time limit: one that blocks ends as a failure
  # instead of holding the suite (the sanitized build runs several times
  # slower than the plain one, hence the margin).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QLN_BINARY_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 300)
endfunction()

# qln_program(NAME <executable> SOURCES <files>... [DEPS <targets>...])
# One program of a Utilities/ folder, built into <build>/bin. The folder's core library
# (<folder>_core, lower case) is built once from every *.cpp of the folder
# except tests, main.cpp and *_main.cpp, and its test executable
# (<folder>_tests) once from every *_test.cpp, linked to the core. Each call
# adds the executable NAME from SOURCES and the core; the tests get
# <NAME>_EXE (upper case) with the executable's path and are built after it.
# A folder with several programs calls the function once for each.
function(qln_program)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(TOLOWER ${folder} folder)
  set(core ${folder}_core)
  set(tests ${folder}_tests)
  if(NOT TARGET ${core})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "(_test|/main|_main)\\.cpp$")
    if(srcs)
      add_library(${core} STATIC ${srcs})
      target_include_directories(${core} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
      target_link_libraries(${core} PUBLIC ${ARG_DEPS} m)
    else()
      add_library(${core} INTERFACE)
      target_include_directories(${core} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
      target_link_libraries(${core} INTERFACE ${ARG_DEPS} m)
    endif()
    qln_tests(${tests} DEPS ${core})
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${core})
  # Every program lands in <build>/bin; `cmake --build <build> --target
  # programs` builds them all and nothing else.
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_dependencies(programs ${ARG_NAME})
  if(TARGET ${tests})
    string(TOUPPER ${ARG_NAME} upper)
    target_compile_definitions(${tests} PRIVATE ${upper}_EXE="$<TARGET_FILE:${ARG_NAME}>")
    add_dependencies(${tests} ${ARG_NAME})
  endif()
endfunction()
