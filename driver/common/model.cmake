# The printer model built from QELMAR_D.XPD, linked into each library that needs it (each keeps its
# own copy: hidden visibility). QELMAR_U's build alone knows the switch value "Enable_JALocale" and
# the binding ids of "BindingEdge_MFP": a library whose property QELMAR_MODEL_BUILD is "ui" links
# the one-line source that says so after the model, the others the one that says not.
set(common_model_sources
  ${CMAKE_CURRENT_LIST_DIR}/model/model_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_switches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_facts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_trays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_papers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_finishing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/paper_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/page_ranges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/sheet_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/truetype_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/media_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/option_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/option_lists_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/device_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/printer_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/setting_domains.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/setting_check.cpp
)
add_library(common_model STATIC ${common_model_sources})
foreach(build ui common)
  add_library(common_model_${build}_build STATIC ${CMAKE_CURRENT_LIST_DIR}/model/model_${build}_build.cpp)
endforeach()
foreach(lib common_model common_model_ui_build common_model_common_build)
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${lib} PUBLIC common_xpd winplat)
  set_target_properties(${lib} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
endforeach()
# The record check reads the settings-key table.
target_link_libraries(common_model PUBLIC common_settings)
target_link_libraries(common_model INTERFACE
  "$<IF:$<STREQUAL:$<TARGET_PROPERTY:QELMAR_MODEL_BUILD>,ui>,common_model_ui_build,common_model_common_build>")
