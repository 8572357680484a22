# The registry tests' second process: reads and writes the registry of the
# machine root it is given, from another process.
drv_program(test_regpeer SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry-peer.cpp)
target_compile_definitions(test_regpeer PRIVATE DRV_REGISTRY_PEER=1)
add_dependencies(test_platform test_regpeer)
