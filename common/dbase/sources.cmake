target_sources(quelvane_common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CodePage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DbfHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldCodec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocateIndex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Mdx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumericKey.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Schema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SequentialTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableFiles.cpp
)
