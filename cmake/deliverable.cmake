# Warnings for our own code. GCC 12 reports false -Wrestrict warnings on
# std::string concatenation at -O2 and above, so that warning is off.
set(DRV_WARNINGS -Wall -Wextra -Werror $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# drv_shared_module(target FILE name SOURCES ...): a deliverable or stand-in,
# a shared library with the exact file name the system loads it by, every
# symbol hidden but its exports, linked against the one platform library.
function(drv_shared_module target)
  cmake_parse_arguments(ARG "" "FILE" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${DRV_WARNINGS})
  target_link_libraries(${target} PRIVATE platform ${ARG_LIBS})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_FILE})
endfunction()

# drv_program(target SOURCES ...): a program or tool of ours.
function(drv_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${DRV_WARNINGS})
  target_link_libraries(${target} PRIVATE platform ${ARG_LIBS})
endfunction()

# drv_test(target SOURCES ... [LIBS ...] [LABEL module]): one GoogleTest
# program, registered with CTest, its tests labelled by module (LABEL, else
# the label of its folder, DRV_TEST_LABEL). A parameterised case is named by
# its suite's name generator alone, without the printed parameter.
function(drv_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${DRV_TEST_LABEL})
  endif()
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "drv_test(${target}): no module label; give LABEL or add the folder to DRV_TEST_MODULES")
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${DRV_WARNINGS})
  target_link_libraries(${target} PRIVATE platform drv_testsupport ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # GCC 12's leak checker misreads the dynamic TLS of threads once modules
  # with TLS were loaded and freed through dlopen/dlclose, as the platform's
  # loader does, and its tracer then crashes at exit ("Tracer caught signal
  # 11"). Not following __tls_get_addr leaves dynamic TLS out of the roots:
  # it can only report more leaks, never hide one.
  set(environment "")
  if(DRV_SANITIZE)
    set(environment ENVIRONMENT "ASAN_OPTIONS=intercept_tls_get_addr=0")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${DRV_BIN_DIR} NO_PRETTY_VALUES
    PROPERTIES LABELS ${ARG_LABEL} ${environment})
endfunction()
