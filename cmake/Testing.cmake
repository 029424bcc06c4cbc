# qc_add_test(NAME SOURCES src... [LIBS lib...] [TIMEOUT s] [LABELS l...] [STEP_MAIN])
# One GoogleTest program, registered as one CTest test. In the Windows build CTest runs it
# under Wine through the cross-compiling emulator. STEP_MAIN (Windows build): a program that
# may record a cleaning at the next start, and so is also the step that carries it out
# (tests/support/step_main.cpp).
function(qc_add_test name)
  cmake_parse_arguments(T "STEP_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_STEP_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} qc_step_main GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  # On Windows the compiler run-time's imports as in the shipped program (app/CMakeLists.txt).
  if(TARGET qc_ansi_semaphore)
    target_link_libraries(${name} PRIVATE qc_ansi_semaphore)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  qc_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# qc_add_restart_tests(BASE PREFIX prefix-name SOURCES src... [LIBS lib...] [DEPENDS target...])
# One GoogleTest program a Windows family, BASE_nt and BASE_9x, each run three times by
# tests/app/deferred_restart/run_restart.sh around a real restart of a Wine prefix of its own
# (build/PREFIX-nt, build/PREFIX-9x; the 95/98/Me one reports Windows 98 to the program).
# REPORTED_PLATFORM tells the program its family (PLATFORM_*).
function(qc_add_restart_tests base)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;LIBS;DEPENDS" ${ARGN})
  foreach(family nt:2: 9x:1:win98)
    string(REPLACE ":" ";" family ${family})
    list(GET family 0 name)
    list(GET family 1 platform)
    list(GET family 2 version)
    set(program ${base}_${name})
    add_executable(${program} ${T_SOURCES})
    # Each records cleanings at the next start, and is the step that carries them out.
    target_link_libraries(${program} PRIVATE ${T_LIBS} qc_step_main GTest::gtest)
    target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${program} PRIVATE REPORTED_PLATFORM=${platform})
    qc_warnings(${program})
    if(T_DEPENDS)
      add_dependencies(${program} ${T_DEPENDS})
    endif()
    add_test(NAME ${program}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/deferred_restart/run_restart.sh
                     ${CMAKE_BINARY_DIR}/${T_PREFIX}-${name} $<TARGET_FILE:${program}> ${version})
    set_tests_properties(${program} PROPERTIES TIMEOUT 600)
  endforeach()
endfunction()

# qc_add_static_test(NAME name COMMAND ...): a check of the built files that starts no Windows
# program (an import table, a header), so that it runs even where Wine cannot start the build's
# programs.
function(qc_add_static_test)
  set(QC_TEST_STARTS_NO_WINDOWS_PROGRAM ON)
  # Each argument exactly as given (see cmake/WineTests.cmake).
  set(arguments "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    string(APPEND arguments " [==[${ARGV${i}}]==]")
  endforeach()
  cmake_language(EVAL CODE "add_test(${arguments})")
  cmake_parse_arguments(T "" "NAME" "" ${ARGV})
  set_tests_properties(${T_NAME} PROPERTIES LABELS static)
endfunction()
