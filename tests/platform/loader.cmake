# Modules the loader tests load by name from the program's folder; a and b
# carry the own strings of a driver module, a some texts of its own too.
foreach(mod a b refuse sticky)
  drv_shared_module(testmod_${mod} FILE testmod_${mod}.dll
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/loader-modules/testmod-${mod}.cpp)
  add_dependencies(test_platform testmod_${mod})
endforeach()
drv_resources(testmod_a EMBED SOURCE ${CMAKE_CURRENT_LIST_DIR}/loader-modules/testmod-a.rc)
drv_resources(testmod_b EMBED)
# The modules report their attach calls to a function the program exports.
set_target_properties(test_platform PROPERTIES ENABLE_EXPORTS ON)

# A container with one resource of every kind, for the resource functions.
drv_resource_container(test_platform_sample OUTPUT ${DRV_BIN_DIR}/rsbtest-sample.rsb
  SOURCE ${CMAKE_SOURCE_DIR}/tests/resources/data/sample.rc)
add_dependencies(test_platform test_platform_sample)
target_compile_definitions(test_platform PRIVATE
  TEST_RESOURCE_DATA="${CMAKE_SOURCE_DIR}/tests/resources/data"
  TEST_FIELDMAP_FILE=u"${DRV_FIELDMAP_FILE}")
