# Configures the whole tree with clang in a folder of its own and builds the fuzz targets there (run by the CTest test
# fuzz_build). Arguments: SOURCE (the tree), BINARY (the build folder), CXX (clang++), GENERATOR, PREFIX_PATH.
# Every source is compiled with the sanitizers and with coverage for the fuzzer, so that a finding in a reader's
# helpers is found too; only the targets and what they link are built. The tree's own ccache set-up serves the
# objects again after a clean build folder: instrumented, they take most of this test's time.
get_filename_component(cxx_dir ${CXX} DIRECTORY)
get_filename_component(cxx_name ${CXX} NAME)
string(REPLACE "clang++" "clang" cc_name ${cxx_name})
find_program(CC NAMES ${cc_name} clang HINTS ${cxx_dir} NO_DEFAULT_PATH)
if(NOT CC)
  find_program(CC NAMES ${cc_name} clang)
endif()
set(flags "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link")
string(APPEND flags " -fno-omit-frame-pointer")
# A folder configured from another source folder (this folder alone, before the readers had targets) starts anew.
if(EXISTS ${BINARY}/CMakeCache.txt)
  file(STRINGS ${BINARY}/CMakeCache.txt home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
  if(NOT home STREQUAL "CMAKE_HOME_DIRECTORY:INTERNAL=${SOURCE}")
    file(REMOVE_RECURSE ${BINARY})
  endif()
endif()
if(NOT EXISTS ${BINARY}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
                          -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only"
                          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only"
                          "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_C_FLAGS=${flags}"
                          -DKOLVAR_FUZZ_BUILD=ON -DKOLVAR_BUILD_TESTS=ON -DKOLVAR_BUILD_BENCH=OFF
                          "-DCMAKE_PREFIX_PATH=${PREFIX_PATH}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzz targets: configuring with ${CXX} failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target fuzz_targets RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz targets: the build failed")
endif()
