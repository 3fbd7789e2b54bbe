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

# The precompiled header set of a GoogleTest program: GoogleTest alone, or with the widgets or
# the Qt and GStreamer headers where it links the libraries that bring them.
function(vexo_test_header_set out libs)
  set(set gtest)
  if(libs MATCHES "(^|;)(vexo_app|vexo_ui|vexo_view)(;|$)")
    set(set gtest_widgets)
  elseif(libs MATCHES "(^|;)(vexo_video|vexo_session_video)(;|$)")
    set(set gtest_qtgst)
  endif()
  set(${out} ${set} PARENT_SCOPE)
endfunction()

# vexo_add_gtest(NAME name SOURCES ... LIBS ... LABELS ... [PROPERTIES ...])
# One GoogleTest executable registered as one CTest test per test case.
include(GoogleTest)
function(vexo_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  vexo_test_header_set(T_PCH_SET "${T_LIBS}")
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  vexo_precompile_shared(${T_NAME} ${T_PCH_SET})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  vexo_join_aggregates(${T_NAME} "${T_LABELS}")
  gtest_discover_tests(${T_NAME}
    TEST_LIST ${T_NAME}_TESTS
    PROPERTIES TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 30)
  # Labels are set by a file of our own that CTest reads after the discovered list: a list of
  # several labels does not survive the way gtest_discover_tests passes its properties on.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${label_file}
    "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# vexo_add_qtest(NAME name SOURCES ... LIBS ... LABELS ...)
# One Qt Test executable run on the offscreen platform.
function(vexo_add_qtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
  vexo_precompile_shared(${T_NAME} qtest)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  vexo_join_aggregates(${T_NAME} "${T_LABELS}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
