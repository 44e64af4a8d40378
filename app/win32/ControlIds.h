#pragma once

// The window's class and its controls' ids, by which Windows tools and our tests find them.
namespace quelvane::app::win32 {

inline constexpr wchar_t formClassName[] = L"QuelvaneForm";

enum ControlId : int {
    BExportarId = 101,
    BImportarId = 102,
    BCloseId = 103,
    Button1Id = 104,
    BRevisarId = 105,
    BDeshacerId = 106,
};

} // namespace quelvane::app::win32
