# ccache, a fast linker and warnings for every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need the sloppiness to be cacheable; the base folder lets clones share the cache.
  set(KOLVAR_CCACHE_ENV
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${KOLVAR_CCACHE_ENV} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${KOLVAR_CCACHE_ENV} ${CCACHE_PROGRAM})
endif()

foreach(linker mold lld)
  find_program(LINKER_${linker} ld.${linker})
  if(LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

add_compile_options(-Wall -Wextra
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
add_compile_definitions(QT_NO_KEYWORDS_FOR_FOREACH QT_USE_QSTRINGBUILDER)
