# Adds every immediate sub-folder of the current source folder that has a CMakeLists.txt,
# so areas of the tree can add their own folders without editing a shared list.
function(vexo_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Tests labelled "concurrency" or "parser" are also built by the aggregate targets
# concurrency_tests and parser_tests, which the sanitizer builds of test.sh build alone.
function(vexo_join_aggregates target labels)
  foreach(aggregate concurrency parser)
    if(aggregate IN_LIST labels)
      add_dependencies(${aggregate}_tests ${target})
    endif()
  endforeach()
endfunction()

# vexo_add_gtest(NAME name SOURCES ... LIBS ... LABELS ... [PROPERTIES ...])
# One GoogleTest executable registered as one CTest test per test case.
include(GoogleTest)
function(vexo_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  vexo_join_aggregates(${T_NAME} "${T_LABELS}")
  # The label list must reach the generated test file as one value.
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 30)
endfunction()

# vexo_add_qtest(NAME name SOURCES ... LIBS ... LABELS ...)
# One Qt Test executable run on the offscreen platform.
function(vexo_add_qtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  vexo_join_aggregates(${T_NAME} "${T_LABELS}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
