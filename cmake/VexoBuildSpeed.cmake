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
set(vexo_pch_qtgst ${vexo_pch_qtcore} <QImage> <gst/gst.h> <gst/app/gstappsink.h> <gst/video/video.h>)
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

# vexo_precompile_shared(TARGET SET KEY): like vexo_precompile, but targets of one folder that
# give the same KEY share one precompiled header (that of the first). For executables of one
# file each, where a header of their own would cost as much as it saves. The KEY must stand for
# everything that changes the compiler's command line (the libraries linked): a header built
# under other definitions does not fit and is ignored.
function(vexo_precompile_shared target set key)
  if(NOT VEXO_PRECOMPILED_HEADERS)
    return()
  endif()
  string(MD5 key_hash "${CMAKE_CURRENT_SOURCE_DIR}|${set}|${key}")
  get_property(first GLOBAL PROPERTY vexo_pch_${key_hash})
  if(first)
    target_precompile_headers(${target} REUSE_FROM ${first})
  else()
    set_property(GLOBAL PROPERTY vexo_pch_${key_hash} ${target})
    target_precompile_headers(${target} PRIVATE ${vexo_pch_${set}})
  endif()
endfunction()
