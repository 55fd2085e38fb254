# The private settings record OEMDEV: its layout and built-in values, the settings-key table, the
# checksum and the lookup and validation of a record inside a DEVMODE. Compiled into every
# library that stores or checks a DEVMODE, each with its own copy.
add_library(common_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/oemdev_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oemdev_checksum.cpp
)
target_include_directories(common_settings PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(common_settings PUBLIC winplat)
set_target_properties(common_settings PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
