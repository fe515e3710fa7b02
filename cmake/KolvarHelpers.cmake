# Shared helpers: one static library per folder, a common precompiled header, one test program per library.

# The Qt headers that most sources include; the module umbrellas would make a header of several hundred MB that
# every compile has to map.
set(KOLVAR_PCH_HEADERS
  <QByteArray>
  <QDateTime>
  <QDir>
  <QFile>
  <QFileInfo>
  <QHash>
  <QList>
  <QObject>
  <QString>
  <QStringList>
  <QTimer>
  <QVariant>
  <QWidget>
  <functional>
  <memory>
  <optional>
  <string>
  <vector>)

# The test programs' header adds GoogleTest and the widgets that the tests drive, which every test batch would
# otherwise parse again (gtest and gmock alone take seconds).
set(KOLVAR_TEST_PCH_HEADERS
  ${KOLVAR_PCH_HEADERS}
  <gmock/gmock.h>
  <gtest/gtest.h>
  <QAction>
  <QApplication>
  <QCheckBox>
  <QComboBox>
  <QCoreApplication>
  <QElapsedTimer>
  <QKeyEvent>
  <QLabel>
  <QLineEdit>
  <QProcess>
  <QPushButton>
  <QRegularExpression>
  <QTemporaryDir>
  <QTreeWidget>
  <algorithm>
  <cmath>
  <mutex>
  <thread>)

# Small object libraries that own the precompiled headers: every Qt target reuses kolvar_pch, every test program
# kolvar_test_pch.
function(kolvar_pch_target)
  add_library(kolvar_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(kolvar_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(kolvar_pch PRIVATE ${KOLVAR_PCH_HEADERS})
  set_target_properties(kolvar_pch PROPERTIES AUTOMOC OFF)
endfunction()

function(kolvar_test_pch_target)
  add_library(kolvar_test_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(kolvar_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest GTest::gmock)
  target_precompile_headers(kolvar_test_pch PRIVATE ${KOLVAR_TEST_PCH_HEADERS})
  set_target_properties(kolvar_test_pch PROPERTIES AUTOMOC OFF)
endfunction()

# kolvar_use_pch(target [pch target]): the target's sources start with the shared header (kolvar_pch by default).
function(kolvar_use_pch target)
  set(pch kolvar_pch)
  if(ARGC GREATER 1)
    set(pch ${ARGV1})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  # The shared header holds no Q_OBJECT: keep it out of every target's moc scan.
  get_target_property(pch_dir ${pch} BINARY_DIR)
  set_source_files_properties(${pch_dir}/CMakeFiles/${pch}.dir/cmake_pch.hxx
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  kolvar_batch_mocs(${target})
endfunction()

# Writes a generated file only when its content changes, so that what depends on it is not rebuilt.
function(kolvar_write_if_changed file content)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
endfunction()

# In a batched build the target's moc output joins its last batch instead of a file of its own: that file costs a
# compile of the shared header's templates (several seconds) even when moc has nothing for it.
function(kolvar_batch_mocs target)
  get_target_property(batched ${target} UNITY_BUILD)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT batched OR NOT automoc)
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
  set(wrapper ${binary_dir}/${target}_mocs.cpp)
  kolvar_write_if_changed(${wrapper}
    "// The moc output of ${target}, compiled in the target's last batch.\n#include \"${mocs}\"\n")
  target_sources(${target} PRIVATE ${wrapper})
  set_source_files_properties(${wrapper} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# Reruns moc when a globbed folder gains or loses a file. Ninja's moc step watches the files it parsed and the
# folder's list files, so the source list is written as a list file that changes only with the list.
function(kolvar_autogen_watch_sources target)
  get_target_property(sources ${target} SOURCES)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.cmake)
  string(REPLACE ";" "\n# " content "# ${sources}")
  kolvar_write_if_changed(${list_file} "${content}")
  include(${list_file})
endfunction()

# kolvar_library(NAME SOURCES... [DEPENDS libs...])
function(kolvar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  kolvar_use_pch(${name})
  kolvar_autogen_watch_sources(${name})
endfunction()

# kolvar_tests(NAME SOURCES... DEPENDS libs...): one GoogleTest program, each of its suites a CTest test.
function(kolvar_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kolvar_test_support)
  target_compile_definitions(${name} PRIVATE KOLVAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Larger batches than the libraries': every batch compiles again the Qt and GoogleTest templates that its tests
  # use; two batches of 8 tests take about a third longer than one of 16.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  kolvar_use_pch(${name} kolvar_test_pch)
  kolvar_autogen_watch_sources(${name})
  # One CTest test per suite, named "program:Suite", listed when CTest starts (after the program is built).
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  string(CONCAT content
    "set(EXECUTABLE [==[$<TARGET_FILE:${name}>]==])\n"
    "set(WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(NAME [==[${name}]==])\n"
    "set(LIST_FILE [==[${list_file}]==])\n"
    # The test main pins the locale itself; the source folder is a compile definition. A suite's tests share a
    # process, so the time limit is a suite's.
    "set(PROPERTIES ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==] TIMEOUT 600)\n"
    "include([==[${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake]==])\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
