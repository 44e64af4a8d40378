#pragma once

// How the window goes into the host's window.
namespace quelvane::app::win32 {

enum class Embedding {
    // A borderless child of the host's window (SetParent), as on Windows.
    Child,
    // A borderless window owned by the host's window and kept over its client area. Wine does
    // not draw a child window that belongs to another process, so a child would show blank there.
    Owned,
};

// Wine, as its ntdll tells.
bool runningUnderWine();

// Owned under Wine, Child elsewhere. QUELVANE_EMBEDDING=child or =owned overrides it, so that
// both ways can be tried anywhere.
Embedding chooseEmbedding();

} // namespace quelvane::app::win32
