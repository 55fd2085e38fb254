# User authentication and device access: the stored authentication values, the middle-server
# form cache and answers, the personal-information file reader, and which authentication the
# model and its device options ask for. One source compiled into
# QELMAR_U and QELMAR_C (each its own copy, hidden visibility), so both keep the same bytes.
add_library(common_auth STATIC
  ${CMAKE_CURRENT_LIST_DIR}/auth/auth_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auth/auth_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auth/auth_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auth/personal_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auth/dvcx_messages.cpp
)
target_include_directories(common_auth PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(common_auth PUBLIC common_devmode common_cipher common_xpd winplat PRIVATE drivercommon)
set_target_properties(common_auth PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
