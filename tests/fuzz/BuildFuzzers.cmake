# Configures and builds the fuzz targets with clang in a folder of their own (run by the CTest test fuzz_build).
# Arguments: SOURCE (this folder), BINARY (the build folder), CXX (clang++), GENERATOR, PREFIX_PATH.
if(NOT EXISTS ${BINARY}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                          -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g0"
                          "-DCMAKE_PREFIX_PATH=${PREFIX_PATH}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzz targets: configuring with ${CXX} failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz targets: the build failed")
endif()
