# Dialog templates, pictures and strings in several languages for the
# window-system tests, and the picture writer their pictures go through.
drv_resource_container(test_platform_dialogs OUTPUT ${DRV_BIN_DIR}/rsbtest-dialogs.rsb
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/data/dialogs.rc)
add_dependencies(test_platform test_platform_dialogs)
target_link_libraries(test_platform PRIVATE drv_pngwrite)
