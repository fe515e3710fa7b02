# Run by CTest before it runs anything (a test include file): lists the suites of one GoogleTest program and adds a
# test per suite. One process per suite instead of one per test: starting a test program costs about 0.2 s (Qt and
# about a hundred shared libraries), more than most tests take.
#
# Variables: EXECUTABLE, WORKING_DIR, NAME (the program's name), LIST_FILE (where the generated tests are kept),
# PROPERTIES (a list of property/value pairs for every test).

if(NOT EXISTS "${EXECUTABLE}")
  add_test("${NAME}_NOT_BUILT" "${NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${EXECUTABLE}"
   OR NOT "${LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${WORKING_DIR}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "${EXECUTABLE} --gtest_list_tests failed (${result}): ${errors}")
    add_test("${NAME}_NOT_LISTED" "${EXECUTABLE}" --gtest_list_tests)
    return()
  endif()

  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    # Suite lines start at the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); tests are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "(^|/)DISABLED_")
        continue()
      endif()
      set(test "${NAME}:${suite}")
      string(APPEND script
        "add_test([==[${test}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] ${PROPERTIES})\n")
    endif()
  endforeach()
  file(WRITE "${LIST_FILE}" "${script}")
endif()

include("${LIST_FILE}")
