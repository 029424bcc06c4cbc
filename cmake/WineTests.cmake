# How the tests of a Windows build meet Wine. Every test registered in the build, by whatever
# function, goes through add_test below, so that a test added anywhere runs in each width the
# test command builds without any work of its own:
#  - it runs with QC_WINE_ARCH naming the build's width, so that tools/wine-run.sh (the one way
#    the tests start Wine, directly or through the cross-compiling emulator) makes and uses
#    prefixes of that width: win32 for the 32-bit build, win64 for the 64-bit one;
#  - where this machine starts no 32-bit program (QC_WINE_NO_32BIT gives the reason;
#    tools/test.sh finds it out), a test that would start one is reported as skipped with that
#    reason instead of running: every test of the 32-bit build but the checks that start no
#    Windows program (qc_add_static_test), and the tests of the 64-bit build that start a
#    32-bit program (QC_TEST_STARTS_32BIT_PROGRAM set where they are added).
set(QC_WINE_NO_32BIT "" CACHE STRING
    "Why this machine starts no 32-bit program under Wine; empty when it does")

# add_test(NAME name COMMAND ...), as CMake's own.
function(add_test)
  cmake_parse_arguments(T "" "NAME" "" ${ARGV})
  if(NOT T_NAME)
    message(FATAL_ERROR "add_test: the Windows build registers tests as add_test(NAME ...)")
  endif()
  set(starts_32bit ${QC_TEST_STARTS_32BIT_PROGRAM})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT QC_TEST_STARTS_NO_WINDOWS_PROGRAM)
    set(starts_32bit ON)
  endif()
  if(QC_WINE_NO_32BIT AND starts_32bit)
    _add_test(NAME ${T_NAME}
              COMMAND sh -c "echo \"skipped: $1\"; exit 77" skip "${QC_WINE_NO_32BIT}")
    set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    # Each argument exactly as given, also one that holds a ";" or is empty, which ${ARGV}
    # would split or drop.
    set(arguments "")
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
      string(APPEND arguments " [==[${ARGV${i}}]==]")
    endforeach()
    cmake_language(EVAL CODE "_add_test(${arguments})")
  endif()
  set_property(TEST ${T_NAME} APPEND PROPERTY
               ENVIRONMENT_MODIFICATION "QC_WINE_ARCH=set:${QC_WINE_ARCH}")
endfunction()
