# The printer model built from QELMAR_D.XPD, compiled into each library that needs it (each keeps
# its own copy: hidden visibility). QELMAR_U's build (common_model_ui) alone knows the switch value
# "Enable_JALocale" and the binding ids of "BindingEdge_MFP"; the others link common_model.
set(common_model_sources
  ${CMAKE_CURRENT_LIST_DIR}/model/model_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_switches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_facts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_trays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_papers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/model_finishing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/paper_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/sheet_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/truetype_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/media_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/option_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/option_lists_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/device_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/printer_settings.cpp
)
foreach(lib common_model common_model_ui)
  add_library(${lib} STATIC ${common_model_sources})
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${lib} PUBLIC common_xpd winplat)
  set_target_properties(${lib} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
endforeach()
target_compile_definitions(common_model_ui PRIVATE QELMAR_MODEL_UI_BUILD)
