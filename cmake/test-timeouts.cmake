# Every CTest test has a time limit, so that a test that hangs (a message box waiting for a
# click, a child process that never ends) fails when its time is up instead of holding the
# test command. A folder that registers tests calls tembrel_limit_test_times() once, before
# or after them: once the folder has been read, each of its tests with no TIMEOUT of its
# own gets TEMBREL_TEST_TIMEOUT. The test test_time_limits fails on any test without one.
#
# Five minutes: here a unit test takes about a second and an end-to-end scenario up to half
# a minute; a slow 2-core machine, two tests at a time, takes several times as long, and a
# test that hangs still fails within minutes. A test that needs longer says so itself.
set(TEMBREL_TEST_TIMEOUT 300)

function(tembrel_limit_test_times)
  cmake_language(DEFER CALL tembrel_give_tests_the_default_time_limit)
endfunction()

function(tembrel_give_tests_the_default_time_limit)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${TEMBREL_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()
