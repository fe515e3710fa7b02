# Configures and builds the fuzz targets with clang in a folder of their own (run by the CTest test fuzz_build).
# Arguments: SOURCE (this folder), BINARY (the build folder), CXX (clang++), GENERATOR, PREFIX_PATH.
# ccache serves the objects again after a clean build folder: instrumented, they take most of this test's time.
find_program(CCACHE_PROGRAM ccache)
set(launcher "")
if(CCACHE_PROGRAM)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
if(NOT EXISTS ${BINARY}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                          -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g0"
                          "-DCMAKE_PREFIX_PATH=${PREFIX_PATH}" ${launcher}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzz targets: configuring with ${CXX} failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz targets: the build failed")
endif()
