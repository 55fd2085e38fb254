# The DEVMODE operations: the built-in default document settings, reset, update and merge of a
# DEVMODE, device capabilities, the paper list and the per-user registry with the per-page lists.
# QELMAR_U holds the home copy; QELMAR_C and QELMAR_X link their own copies (hidden visibility).
add_library(common_devmode STATIC
  ${CMAKE_CURRENT_LIST_DIR}/devmode/doc_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devmode/devmode_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devmode/device_caps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devmode/paper_list.cpp
)
target_include_directories(common_devmode PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(common_devmode PUBLIC common_settings common_xpd winplat PRIVATE drivercommon)
# The per-user registry with the per-page lists. QELMAR_X's use (a library whose property
# QELMAR_REGISTRY_BUILD is "render") reads the submitting user's lists and never creates a key: the
# one-line source that says so comes after the registry on the link line.
add_library(common_user_registry STATIC ${CMAKE_CURRENT_LIST_DIR}/devmode/user_registry.cpp)
foreach(build render ui)
  add_library(common_user_registry_${build} STATIC ${CMAKE_CURRENT_LIST_DIR}/devmode/user_registry_${build}.cpp)
endforeach()
foreach(lib common_user_registry common_user_registry_render common_user_registry_ui)
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${lib} PUBLIC common_settings common_xpd winplat PRIVATE drivercommon)
  set_target_properties(${lib} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
endforeach()
target_link_libraries(common_user_registry INTERFACE
  "$<IF:$<STREQUAL:$<TARGET_PROPERTY:QELMAR_REGISTRY_BUILD>,render>,common_user_registry_render,common_user_registry_ui>")
# The model comes after these sources on the link line.
target_link_libraries(common_devmode INTERFACE common_user_registry common_model)
set_target_properties(common_devmode PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
