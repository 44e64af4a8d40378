/*
 * Shows a long text in the modal review dialog from the resources. Line ends are first changed to
 * "\r\n", and the caption, text and a fixed-pitch font go into a DialogText. A pointer to it
 * reaches WM_INITDIALOG through DialogBoxParamW's lParam. The procedure fills and lays out the
 * controls, redoes the layout on every resize, keeps a minimum size, and ends the dialog on Cancel
 * or OK. DialogText lives on showTextDialog's stack for the whole modal loop, and its font is
 * deleted only after the dialog has returned.
 */
#include "app/win32/ReviewDialog.h"

#include "app/win32/ResourceIds.h"
#include "app/win32/WideText.h"

#include <memory>
#include <type_traits>

namespace quelvane::app::win32 {

namespace {

// Lets unique_ptr release the GDI font with DeleteObject.
struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// Passed by address as the dialog's init parameter. It must outlive DialogBoxParamW, which it does
// because that call blocks until the dialog ends.
struct DialogText {
    std::wstring caption;
    std::wstring text;
    Font font;
};

// Courier New at 9 points: the report's columns line up.
Font fixedFont()
{
    const HDC screen = GetDC(nullptr);
    // A negative height asks GDI for that character height in pixels. At 96 pixels per inch, 9
    // points becomes -MulDiv(9, 96, 72) = -12.
    const int height = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return Font(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New"));
}

// The text fills the dialog above the button, which keeps to the bottom-right corner.
void placeControls(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    // Dialog units become pixels: a margin of 7 and a button of 57 by 14, so the layout scales
    // with the dialog font.
    RECT units {7, 7, 57, 14};
    MapDialogRect(dialog, &units);
    const int margin = units.left;
    const int buttonWidth = units.right;
    const int buttonHeight = units.bottom;
    const HWND text = GetDlgItem(dialog, QUELVANE_REVIEW_TEXT);
    const HWND button = GetDlgItem(dialog, IDCANCEL);
    // The button sits one margin above the bottom edge. The text runs from the top margin down to
    // one margin above the button.
    const int buttonTop = client.bottom - margin - buttonHeight;
    MoveWindow(button, client.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight, TRUE);
    MoveWindow(text, margin, margin, client.right - 2 * margin, buttonTop - 2 * margin, TRUE);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* shown = reinterpret_cast<DialogText*>(lParam);
        SetWindowTextW(dialog, shown->caption.c_str());
        const HWND text = GetDlgItem(dialog, QUELVANE_REVIEW_TEXT);
        // A multi-line edit holds 32K characters unless told otherwise; a large centre's report
        // is longer.
        SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
        // If CreateFontW failed, the font is null and the edit control keeps the dialog's own
        // font.
        if (shown->font) {
            SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(shown->font.get()), FALSE);
        }
        SetWindowTextW(text, shown->text.c_str());
        placeControls(dialog);
        // The button has the focus, so that the text is not shown all selected.
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        // Returns FALSE because the focus was set here; TRUE would let the dialog manager move it
        // to the first control.
        return FALSE;
    }
    case WM_SIZE:
        placeControls(dialog);
        return TRUE;
    case WM_GETMINMAXINFO: {
        // The dialog cannot be dragged smaller than 200 by 100 dialog units.
        RECT smallest {0, 0, 200, 100};
        MapDialogRect(dialog, &smallest);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = POINT {smallest.right, smallest.bottom};
        return TRUE;
    }
    case WM_COMMAND:
        // The dialog manager also sends IDCANCEL for Escape and for the close box, so all of them
        // end the dialog.
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

void showTextDialog(HINSTANCE instance, HWND owner, const std::string& caption, const std::string& text)
{
    // The edit control breaks lines only at "\r\n".
    std::string lines;
    // The reservation allows roughly one extra '\r' for every 16 characters. For example, "a\nb"
    // becomes "a\r\nb".
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    DialogText shown {toWide(caption), toWide(lines), fixedFont()};
    // The call blocks until EndDialog, and `shown` stays alive on this stack the whole time.
    DialogBoxParamW(instance, MAKEINTRESOURCEW(QUELVANE_REVIEW_DIALOG), owner, dialogProcedure,
                    reinterpret_cast<LPARAM>(&shown));
}

} // namespace quelvane::app::win32
