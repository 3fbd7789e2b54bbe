# What keeps a build from scratch short on a small machine, without making a rebuild after one
# edit any slower: a fast linker, lighter optimisation and debug information in the trees that
# only run sanitizer and fuzz tests, and precompiled headers for the heavy Qt, GStreamer and
# GoogleTest headers.

include(CheckLinkerFlag)

# lld links the seventy-odd executables with their debug information several times faster than
# the default linker.
check_linker_flag(CXX -fuse-ld=lld VEXO_LINKER_LLD)
if(VEXO_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Sanitizer and fuzz trees: -O1 is what the sanitizers are documented with (reports stay exact,
# the code stays fast enough), and line tables alone are all a report needs to name file and line.
if(VEXO_SANITIZE OR VEXO_BUILD_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(vexo_line_tables -gline-tables-only)
  else()
    set(vexo_line_tables -g1)
  endif()
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 ${vexo_line_tables} -DNDEBUG")
  endforeach()
endif()

# A compiler cache must be told that precompiled headers are safe to cache; otherwise it compiles
# every file that uses one again.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_${lang}_COMPILER_LAUNCHER})
  endforeach()
endif()

option(VEXO_PRECOMPILED_HEADERS "Precompile the heavy Qt, GStreamer and GoogleTest headers" ON)
# A precompiled header that does not fit a file is ignored by the compiler (the file is then
# compiled the slow way); say so instead of losing the time silently.
if(VEXO_PRECOMPILED_HEADERS)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
endif()

# The header sets. Only headers that every user of the set may include: a set never pulls in a
# library its target does not link.
set(vexo_pch_std <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <thread> <utility> <vector>)
set(vexo_pch_qtcore ${vexo_pch_std} <QByteArray> <QCoreApplication> <QDebug> <QList> <QLoggingCategory>
    <QObject> <QPointer> <QString> <QStringList> <QTimer> <QVariant>)
set(vexo_pch_qtnetwork ${vexo_pch_qtcore} <QHostAddress> <QTcpSocket> <QUdpSocket>)
set(vexo_pch_gst ${vexo_pch_std} <gst/gst.h>)
# GStreamer's headers come before Qt's: they name struct fields "signals", which Qt defines as a
# keyword.
set(vexo_pch_qtgst ${vexo_pch_gst} <gst/app/gstappsink.h> <gst/video/video.h> ${vexo_pch_qtcore} <QImage>)
set(vexo_pch_widgets ${vexo_pch_qtcore} <QAction> <QApplication> <QDialog> <QKeyEvent> <QLabel>
    <QMainWindow> <QMenu> <QMessageBox> <QPainter> <QWidget>)
set(vexo_pch_gtest ${vexo_pch_std} <gtest/gtest.h> <gmock/gmock.h>)
set(vexo_pch_qtest ${vexo_pch_widgets} <QSignalSpy> <QTest>)
set(vexo_pch_gtest_widgets ${vexo_pch_widgets} <gtest/gtest.h> <gmock/gmock.h>)
set(vexo_pch_gtest_qtgst ${vexo_pch_qtgst} <gtest/gtest.h> <gmock/gmock.h>)

# vexo_precompile(TARGET SET): TARGET compiles with the header set SET (std, qtcore, qtnetwork,
# gst, qtgst, widgets, gtest, gtest_widgets, gtest_qtgst, qtest) precompiled once for the target. For a target of many files.
function(vexo_precompile target set)
  if(VEXO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${vexo_pch_${set}})
  endif()
endfunction()

# vexo_precompile_shared(TARGET SET): like vexo_precompile, for programs of one file each, where
# a header of their own would cost as much as it saves: the programs of one folder that use the
# same SET and link the same libraries share one precompiled header. GCC takes a precompiled
# header only under the same definitions and code model it was made with, so the shared header is
# made by a small program of its own that links just those libraries (a program's definitions of
# its own, which the headers never test, do not matter). Groups of one program get none.
function(vexo_precompile_shared target set)
  if(NOT VEXO_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  string(MD5 group "${CMAKE_CURRENT_SOURCE_DIR}|${set}|${libraries}")
  string(SUBSTRING ${group} 0 12 group)
  get_directory_property(groups vexo_pch_groups)
  if(NOT group IN_LIST groups)
    set_property(DIRECTORY APPEND PROPERTY vexo_pch_groups ${group})
    set_property(DIRECTORY PROPERTY vexo_pch_set_${group} ${set})
    set_property(DIRECTORY PROPERTY vexo_pch_libraries_${group} "${libraries}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY vexo_pch_members_${group} ${target})
  get_directory_property(scheduled vexo_pch_scheduled)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY vexo_pch_scheduled TRUE)
    cmake_language(DEFER CALL vexo_share_precompiled_headers)
  endif()
endfunction()

# Run at the end of a folder: one header-making program per group of two or more.
function(vexo_share_precompiled_headers)
  get_directory_property(groups vexo_pch_groups)
  foreach(group IN LISTS groups)
    get_directory_property(members vexo_pch_members_${group})
    list(LENGTH members count)
    if(count LESS 2)
      continue()
    endif()
    get_directory_property(set vexo_pch_set_${group})
    get_directory_property(libraries vexo_pch_libraries_${group})
    set(maker pch_${set}_${group})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${maker}.cpp)
    file(WRITE ${source} "// Makes the precompiled header shared by the tests of this folder.\nint main() { return 0; }\n")
    add_executable(${maker} ${source})
    set_target_properties(${maker} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${maker} PRIVATE ${libraries})
    target_precompile_headers(${maker} PRIVATE ${vexo_pch_${set}})
    foreach(member IN LISTS members)
      target_precompile_headers(${member} REUSE_FROM ${maker})
    endforeach()
  endforeach()
endfunction()
