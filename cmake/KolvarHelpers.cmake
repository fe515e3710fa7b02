# Shared helpers: one static library per folder, a common precompiled header, one test program per library.

set(KOLVAR_PCH_HEADERS
  <QtCore/QtCore>
  <QtGui/QtGui>
  <QtWidgets/QtWidgets>
  <string>
  <vector>
  <memory>
  <functional>)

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

# kolvar_library(NAME SOURCES... [DEPENDS libs...])
function(kolvar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  kolvar_use_pch(${name})
endfunction()

# kolvar_tests(NAME SOURCES... DEPENDS libs...): one GoogleTest program, each test registered with CTest.
function(kolvar_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kolvar_test_support)
  kolvar_use_pch(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;KOLVAR_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               TIMEOUT 120)
endfunction()
