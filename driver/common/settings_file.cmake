# Settings files and Easy Set bodies: the settings text document (sections and key lines, UTF-8
# files) and the "OEMDEV" section written from and read into the private settings record.
add_library(common_settings_file STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings_file/settings_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file/oemdev_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file/resident_profiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file/settings_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file/easy_set_store.cpp
)
target_include_directories(common_settings_file PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(common_settings_file PUBLIC common_settings common_model winplat)
target_link_libraries(common_settings_file PUBLIC common_devmode PRIVATE drivercommon)
set_target_properties(common_settings_file PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
