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

# A small object library that owns the precompiled header; every Qt target reuses it.
function(kolvar_pch_target)
  add_library(kolvar_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(kolvar_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(kolvar_pch PRIVATE ${KOLVAR_PCH_HEADERS})
endfunction()

function(kolvar_use_pch target)
  target_precompile_headers(${target} REUSE_FROM kolvar_pch)
  # The shared header holds no Q_OBJECT: keep it out of every target's moc scan.
  set_source_files_properties(${CMAKE_BINARY_DIR}/CMakeFiles/kolvar_pch.dir/cmake_pch.hxx
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
endfunction()

# Reruns moc when a globbed folder gains or loses a file. Ninja's moc step watches the files it parsed and the
# folder's list files, so the source list is written as a list file that changes only with the list.
function(kolvar_autogen_watch_sources target)
  get_target_property(sources ${target} SOURCES)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.cmake)
  string(REPLACE ";" "\n# " content "# ${sources}")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
  endif()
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

# kolvar_tests(NAME SOURCES... DEPENDS libs...): one GoogleTest program, each test registered with CTest.
function(kolvar_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kolvar_test_support)
  target_compile_definitions(${name} PRIVATE KOLVAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  kolvar_use_pch(${name})
  kolvar_autogen_watch_sources(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # Parameterised tests keep their index in the name: values can hold characters a test name should not.
    NO_PRETTY_VALUES
    # The test main pins the locale itself; the source folder is a compile definition.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 120)
endfunction()
