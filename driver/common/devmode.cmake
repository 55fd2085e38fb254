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
# The per-user registry with the per-page lists: one source, two builds. QELMAR_X's build
# (common_user_registry_render, for a consumer whose property QELMAR_REGISTRY_BUILD is "render")
# reads the submitting user's lists and never creates a key; the others link common_user_registry.
foreach(lib common_user_registry common_user_registry_render)
  add_library(${lib} STATIC ${CMAKE_CURRENT_LIST_DIR}/devmode/user_registry.cpp)
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${lib} PUBLIC common_settings common_xpd winplat PRIVATE drivercommon)
  set_target_properties(${lib} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
endforeach()
target_compile_definitions(common_user_registry_render PRIVATE QELMAR_RENDER_REGISTRY_BUILD)
target_link_libraries(common_devmode INTERFACE
  "$<IF:$<STREQUAL:$<TARGET_PROPERTY:QELMAR_REGISTRY_BUILD>,render>,common_user_registry_render,common_user_registry>")
# The model build comes after these sources on the link line: QELMAR_U's build for a consumer whose
# property QELMAR_MODEL_BUILD is "ui", the common build for the others.
target_link_libraries(common_devmode INTERFACE
  "$<IF:$<STREQUAL:$<TARGET_PROPERTY:QELMAR_MODEL_BUILD>,ui>,common_model_ui,common_model>")
set_target_properties(common_devmode PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
