# The program the process tests start.
drv_program(test_platform_child SOURCES ${CMAKE_CURRENT_LIST_DIR}/process-child/child.cpp)
add_dependencies(test_platform test_platform_child)
