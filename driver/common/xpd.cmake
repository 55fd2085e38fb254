# The description data reader, the edit-field rules, the rule and template file loaders and the
# version texts, compiled into each library that reads the data files (each keeps its own copy:
# hidden visibility).
add_library(common_xpd STATIC
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_edit_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_template_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xpd/xpd_version.cpp
)
target_include_directories(common_xpd PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(common_xpd PUBLIC drivercommon winplat)
set_target_properties(common_xpd PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
