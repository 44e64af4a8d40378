/*
 * Implements the form directly in Win32. The constructor registers the class and creates a
 * standalone captioned popup, passing `this` so windowProcedure can attach the object at
 * WM_NCCREATE. From then on every message goes to onMessage, until WM_NCDESTROY detaches it and
 * clears window_. The panels and owner-drawn buttons are painted by hand, and clicks and F1 go to
 * FormLogic. embedInHost makes the window a child of the host's window or an owned window over it,
 * and a timer started by watchHost checks on the host. ending_ suppresses every dialog once the
 * window is being destroyed. The message loop must pass each message through preTranslate.
 */
#include "app/win32/Win32Form.h"

#include "app/form/Layout.h"
#include "app/form/Messages.h"
#include "app/win32/ControlIds.h"
#include "app/win32/HtmlHelp.h"
#include "app/win32/ResourceIds.h"
#include "app/win32/ReviewDialog.h"
#include "app/win32/WideText.h"

#include <commdlg.h>
#include <cwchar>
#include <vssym32.h>

namespace quelvane::app::win32 {

namespace {

// The timer's id, shared by SetTimer, the WM_TIMER check and KillTimer.
constexpr UINT_PTR hostTimer = 1;
// An owned window follows the host's window as it moves, so it looks often; a child only needs
// to notice that the host's window is gone.
constexpr UINT followMilliseconds = 50;
constexpr UINT watchMilliseconds = 500;

// These styles also go to AdjustWindowRectEx, so the outer size is worked out for exactly these
// frame parts.
constexpr DWORD standaloneStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD standaloneExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

HWND windowOf(std::uint32_t handle)
{
    // Window handles are 32-bit values that Windows sign-extends to the pointer's width.
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<std::int32_t>(handle)));
}

COLORREF colourOf(const layout::Rgb& c)
{
    return RGB(c.red, c.green, c.blue);
}

// dx and dy move a panel-relative rectangle into window coordinates. A label at left 8 in a panel
// at left 100 ends up at 108.
RECT rectOf(const layout::Rect& r, int dx = 0, int dy = 0)
{
    return RECT {r.left + dx, r.top + dy, r.left + dx + r.width, r.top + dy + r.height};
}

// Top to bottom from `start` through `middle` (halfway down) to `end`.
void fillGradient(HDC dc, const RECT& area, const layout::Gradient& colours)
{
    const int height = area.bottom - area.top;
    // The stock DC brush lets SetDCBrushColor change the colour for each row without creating a
    // brush. The previous brush is selected back afterwards.
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
    for (int y = 0; y < height; ++y) {
        // Each row gets its own colour. With height 101, row 25 gives t = 0.25 and u = 0.5,
        // halfway from start to middle. Row 50 is exactly the middle colour, and row 75 lies
        // halfway from middle to end. A one-row area takes the start colour and avoids dividing by
        // zero.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        const layout::Rgb& from = t <= 0.5 ? colours.start : colours.middle;
        const layout::Rgb& to = t <= 0.5 ? colours.middle : colours.end;
        const double u = t <= 0.5 ? t * 2 : (t - 0.5) * 2;
        // Adding 0.5 rounds to the nearest value. With u between 0 and 1 the result stays between
        // a and b, so the BYTE cast never wraps.
        const auto mix = [u](std::uint8_t a, std::uint8_t b) { return static_cast<BYTE>(a + (b - a) * u + 0.5); };
        SetDCBrushColor(dc, RGB(mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)));
        PatBlt(dc, area.left, area.top + y, area.right - area.left, 1, PATCOPY);
    }
    SelectObject(dc, previous);
}

void drawText(HDC dc, HFONT font, COLORREF colour, std::string_view text, RECT area, UINT format)
{
    const HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, colour);
    // A transparent background lets the gradient show behind the text.
    SetBkMode(dc, TRANSPARENT);
    const std::wstring wide = toWide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area, format);
    SelectObject(dc, previous);
}

HFONT makeFont(int height, int weight, const wchar_t* face)
{
    // Callers pass a negative height, which GDI reads as the character height in pixels.
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

int pointsToPixels(int points)
{
    const HDC screen = GetDC(nullptr);
    // MulDiv rounds. At 96 pixels per inch, 8 points gives 10.67, which rounds to 11 pixels.
    const int pixels = MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The glyphs of the two kinds of button: a check mark for OK, a cross for close.
enum class Glyph { None, Check, Cross };

void drawGlyph(HDC dc, Glyph glyph, int left, int middle)
{
    // Only Check and Cross reach here; drawButton does not call this for Glyph::None.
    const COLORREF colour = glyph == Glyph::Check ? RGB(0, 128, 0) : RGB(160, 0, 0);
    const HPEN pen = CreatePen(PS_SOLID, 2, colour);
    const HGDIOBJ previous = SelectObject(dc, pen);
    if (glyph == Glyph::Check) {
        // The check spans left+1 to left+11 and the cross left+2 to left+10, both within the 12
        // pixels drawButton reserves.
        const POINT mark[] = {{left + 1, middle}, {left + 4, middle + 4}, {left + 11, middle - 4}};
        Polyline(dc, mark, 3);
    } else {
        MoveToEx(dc, left + 2, middle - 4, nullptr);
        LineTo(dc, left + 10, middle + 4);
        MoveToEx(dc, left + 10, middle - 4, nullptr);
        LineTo(dc, left + 2, middle + 4);
    }
    SelectObject(dc, previous);
    // The pen is deleted only after it has been deselected from the DC.
    DeleteObject(pen);
}

} // namespace

Win32Form::Win32Form(FormSettings settings, const store::Store& store, HINSTANCE instance, Embedding embedding)
    : logic_(std::move(settings), *this, standardEngine(store))
    , instance_(instance)
    , embedding_(embedding)
{
    // Registration comes before CreateWindowExW, which needs the class by name.
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(QUELVANE_ICON));
    windowClass.hIconSm
        = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(QUELVANE_ICON), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.lpszClassName = formClassName;
    RegisterClassExW(&windowClass);

    // Fonts are created before the window, since the buttons and painting use them from the start.
    windowFont_ = makeFont(-pointsToPixels(layout::windowFontPoints), FW_NORMAL, L"MS Sans Serif");
    versionFont_ = makeFont(-pointsToPixels(layout::windowFontPoints), FW_BOLD, L"MS Sans Serif");
    captionFont_ = makeFont(-layout::captionPixelHeight, FW_BOLD, L"Arial");

    // The client area must be clientWidth by clientHeight. AdjustWindowRectEx grows the rectangle
    // by the caption and frame, giving the outer size to create.
    RECT frame {0, 0, layout::clientWidth, layout::clientHeight};
    AdjustWindowRectEx(&frame, standaloneStyle, FALSE, standaloneExStyle);
    const std::wstring caption = toWide(messages::windowCaption);
    // `this` travels as lpCreateParams. By the time this returns, WM_NCCREATE has set window_, so
    // window_ is null only if creation failed.
    CreateWindowExW(standaloneExStyle, formClassName, caption.c_str(), standaloneStyle, layout::standaloneLeft,
                    layout::standaloneTop, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                    instance_, this);
    if (window_) {
        createControls();
        openButtonTheme();
    }
}

Win32Form::~Win32Form()
{
    // The window is destroyed before the fonts and theme it paints with. Its WM_DESTROY also runs
    // FormClose.
    if (window_) {
        DestroyWindow(window_);
    }
    if (buttonTheme_) {
        CloseThemeData(buttonTheme_);
    }
    for (HFONT font : {windowFont_, versionFont_, captionFont_}) {
        if (font) {
            DeleteObject(font);
        }
    }
}

void Win32Form::createControls()
{
    // dx and dy are the panel's corner, because layout places buttons relative to their panel. The
    // id goes in the HMENU slot, which is how a child gets its control id. BS_OWNERDRAW sends
    // WM_DRAWITEM to drawButton.
    const auto addButton = [this](int id, std::string_view text, const layout::Rect& r, int dx, int dy) {
        const std::wstring wide = toWide(text);
        const HWND button = CreateWindowExW(
            0, L"BUTTON", wide.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, r.left + dx, r.top + dy,
            r.width, r.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);
        return button;
    };
    exportar_ = addButton(BExportarId, messages::acceptCaption, layout::exportarButton, layout::intakePanel.left,
                          layout::intakePanel.top);
    importar_ = addButton(BImportarId, messages::acceptCaption, layout::importarButton, layout::deliveryPanel.left,
                          layout::deliveryPanel.top);
    close_ = addButton(BCloseId, messages::closeCaption, layout::closeButton, layout::bottomStrip.left,
                       layout::bottomStrip.top);
    help_ = addButton(Button1Id, messages::helpCaption, layout::helpButton, layout::bottomStrip.left,
                      layout::bottomStrip.top);
    review_ = addButton(BRevisarId, messages::reviewCaption, layout::reviewButton, layout::bottomStrip.left,
                        layout::bottomStrip.top);
    undo_ = addButton(BDeshacerId, messages::undoCaption, layout::undoButton, layout::bottomStrip.left,
                      layout::bottomStrip.top);
}

void Win32Form::start()
{
    // FormCreate may embed the window and call showPanels before it is shown. It runs even when
    // creation failed.
    logic_.FormCreate();
    if (!window_) {
        return;
    }
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    // started_ lets followHost show the window again. Before this point, the owned window stays
    // hidden.
    started_ = true;
    // The visible panel's button gets the focus. DeliveryOnly focuses "importar"; IntakeOnly and
    // Both focus "exportar".
    SetFocus(panels_ == Panels::DeliveryOnly ? importar_ : exportar_);
}

bool Win32Form::preTranslate(MSG& message)
{
    // True means the message was consumed, so the loop must not translate or dispatch it. Messages
    // for other windows, such as dialogs or the host, are left alone.
    if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1) {
        logic_.helpKeyPressed();
        return true;
    }
    // Inside the host the window has no close button of its own (it lies under the panel), and
    // after a refused run only "Aceptar" is left: Escape closes it, as closing it would.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && host_ && !busy_) {
        closeWindow();
        return true;
    }
    // IsDialogMessageW provides Tab movement among the WS_TABSTOP buttons, and Enter and Space on
    // the focused one.
    return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK Win32Form::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before WM_NCCREATE find no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->onMessage(message, wParam, lParam);
}

LRESULT Win32Form::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = window_;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the area, which stops further WM_PAINT messages for it.
        const HDC dc = BeginPaint(window, &ps);
        // Drawn aside and copied at once, so that the panels do not flicker as they are shaded.
        RECT client;
        GetClientRect(window, &client);
        const HDC memory = CreateCompatibleDC(dc);
        // The bitmap must come from the window's DC; one made from the memory DC would be
        // monochrome.
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        paint(memory);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // The background is not erased, because paint covers the whole client area and erasing
        // would flicker.
        return 1;
    case WM_PRINTCLIENT:
        // The themed buttons ask for what lies under their rounded corners.
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_DRAWITEM:
        // Every button is BS_OWNERDRAW, so every button is drawn here.
        drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case BExportarId:
                logic_.BExportarClick();
                return 0;
            case BImportarId:
                logic_.BImportarClick();
                return 0;
            case Button1Id:
                logic_.Button1Click();
                return 0;
            case BRevisarId:
                logic_.BRevisarClick();
                return 0;
            case BDeshacerId:
                logic_.BDeshacerClick();
                return 0;
            case BCloseId:
                // The close button takes the same path as WM_CLOSE, so FormClose runs.
                closeWindow();
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_SETCURSOR:
        // While busy, every cursor request over the window gets the wait cursor, so moving the
        // mouse does not bring the arrow back.
        if (busy_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_HELP:
        // F1 is taken in the message loop; this would otherwise travel up to the host's window.
        return TRUE;
    case WM_THEMECHANGED:
        // The old theme handle no longer fits after a theme change, so it is reopened and the
        // window is repainted.
        openButtonTheme();
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_TIMER:
        if (wParam == hostTimer) {
            // If host_ was never set, IsWindow fails on the first tick and the window closes.
            // embedInHost must therefore run before watchHost.
            if (!IsWindow(host_)) {
                KillTimer(window, hostTimer);
                // Also while a dialog is open: the dialog goes with the window, and nothing that
                // would have followed it is shown.
                ending_ = true;
                closeWindow();
            } else if (embedding_ == Embedding::Owned) {
                // An owned window is not moved by Windows along with the host, so every tick moves
                // it back over the host's client area.
                followHost();
            }
            return 0;
        }
        break;
    case WM_CLOSE:
        // The WM_DESTROY that DestroyWindow sends calls FormClose again.
        logic_.FormClose();
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        KillTimer(window, hostTimer);
        // From here on nothing is shown. When Windows destroys the window along with the host's,
        // a dialog open then goes with it, and whatever the form would show after it would have
        // no window to belong to and nobody to read it.
        ending_ = true;
        // Also when Windows destroys the window along with the host's: the report still goes.
        logic_.FormClose();
        // Quitting ends the message loop whether the close came from the user or the host's window
        // went away.
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message. Clearing the pointer sends any later message
        // to DefWindowProcW. A null window_ makes closeWindow, owner and preTranslate do nothing,
        // and the destructor skips DestroyWindow.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Form::paint(HDC dc)
{
    RECT client;
    GetClientRect(window_, &client);
    // The button-face fill lies under everything and stays visible wherever no panel covers it.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const UINT captionFormat = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP;
    const COLORREF black = RGB(0, 0, 0);
    if (panels_ == Panels::IntakeOnly || panels_ == Panels::DeliveryOnly) {
        // The chosen panel fills the window and covers the strip beneath it.
        fillGradient(dc, client, layout::panelColours);
        // In single-panel mode the panel sits at the window's corner, so its label's rectangle
        // needs no panel offset.
        const bool intake = panels_ == Panels::IntakeOnly;
        drawText(dc, captionFont_, black, intake ? messages::intakeCaption : messages::deliveryCaption,
                 rectOf(intake ? layout::intakeLabel : layout::deliveryLabel), captionFormat);
        return;
    }
    const layout::Rect& intake = layout::intakePanel;
    const layout::Rect& delivery = layout::deliveryPanel;
    const layout::Rect& strip = layout::bottomStrip;
    fillGradient(dc, rectOf(intake), layout::panelColours);
    drawText(dc, captionFont_, black, messages::intakeCaption, rectOf(layout::intakeLabel, intake.left, intake.top),
             captionFormat);
    fillGradient(dc, rectOf(delivery), layout::panelColours);
    drawText(dc, captionFont_, black, messages::deliveryCaption,
             rectOf(layout::deliveryLabel, delivery.left, delivery.top), captionFormat);
    fillGradient(dc, rectOf(strip), layout::stripColours);
    // The version text may run to the strip's right and bottom edges.
    const RECT version {strip.left + layout::versionLabel.left, strip.top + layout::versionLabel.top,
                        strip.left + strip.width, strip.top + strip.height};
    drawText(dc, versionFont_, colourOf(layout::versionColour), messages::versionCaption, version,
             DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
}

void Win32Form::drawButton(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    RECT area = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    if (buttonTheme_) {
        // Pushed wins over disabled, and disabled over focused or default; a focused or default
        // button is drawn as defaulted.
        const int state = pushed                                ? PBS_PRESSED
            : (item.itemState & ODS_DISABLED)                   ? PBS_DISABLED
            : (item.itemState & (ODS_FOCUS | ODS_DEFAULT)) != 0 ? PBS_DEFAULTED
                                                                : PBS_NORMAL;
        // The panel's gradient shows around the rounded corners.
        DrawThemeParentBackground(item.hwndItem, dc, &area);
        DrawThemeBackground(buttonTheme_, dc, BP_PUSHBUTTON, state, &area, nullptr);
    } else {
        // Without a theme, the classic frame is drawn, sunken when pushed.
        DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    }

    wchar_t text[64];
    // Captions up to 63 characters fit, plus the terminating null.
    const int length = GetWindowTextW(item.hwndItem, text, 64);
    const Glyph glyph = item.CtlID == BExportarId || item.CtlID == BImportarId ? Glyph::Check
        : item.CtlID == BCloseId                                               ? Glyph::Cross
                                                                               : Glyph::None;
    const HGDIOBJ previousFont = SelectObject(dc, windowFont_);
    RECT measured {0, 0, 0, 0};
    DrawTextW(dc, text, length, &measured, DT_CALCRECT | DT_SINGLELINE);
    constexpr int glyphWidth = 12;
    constexpr int glyphGap = 4;
    // Text and glyph are centred together. A 40-pixel caption with a glyph is 56 wide, so in an
    // 80-pixel button it starts 12 pixels in.
    const int contentWidth = (glyph == Glyph::None ? 0 : glyphWidth + glyphGap) + measured.right;
    // A pushed button moves its content one pixel right and down.
    const int shift = pushed ? 1 : 0;
    int left = area.left + (area.right - area.left - contentWidth) / 2 + shift;
    const int middle = (area.top + area.bottom) / 2 + shift;
    if (glyph != Glyph::None) {
        drawGlyph(dc, glyph, left, middle);
        left += glyphWidth + glyphGap;
    }
    RECT textArea {left, area.top + shift, area.right, area.bottom + shift};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text, length, &textArea, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(dc, previousFont);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = area;
        InflateRect(&focus, -4, -4);
        // The focus rectangle sits 4 pixels inside the button's edge.
        DrawFocusRect(dc, &focus);
    }
}

void Win32Form::openButtonTheme()
{
    if (buttonTheme_) {
        // Any earlier handle is closed first, since this also runs on every theme change.
        CloseThemeData(buttonTheme_);
    }
    // Null without visual styles (or with them turned off): the classic frame then.
    buttonTheme_ = OpenThemeData(window_, L"BUTTON");
}

void Win32Form::followHost()
{
    // The owned window is shown and hidden with the host's window. Windows does that for owned
    // windows of any process, but Wine only for its own: there the window hid with a minimised
    // host and never came back. Shown again without taking the focus from the host.
    const bool hostShown = IsWindowVisible(host_) && !IsIconic(host_);
    if (!hostShown) {
        if (IsWindowVisible(window_)) {
            ShowWindow(window_, SW_HIDE);
        }
        return;
    }
    // The owned window is top-level, so it is placed in screen coordinates at the host's client
    // origin.
    POINT origin {0, 0};
    if (!ClientToScreen(host_, &origin)) {
        return;
    }
    RECT now;
    GetWindowRect(window_, &now);
    // The window is moved only when its position or size differs, not on every 50 ms tick.
    if (now.left != origin.x || now.top != origin.y || now.right - now.left != layout::clientWidth
        || now.bottom - now.top != layout::clientHeight) {
        SetWindowPos(window_, nullptr, origin.x, origin.y, layout::clientWidth, layout::clientHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (started_ && !IsWindowVisible(window_)) {
        ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
}

HWND Win32Form::owner() const
{
    // With no window, boxes and dialogs get no owner instead of a destroyed handle.
    return window_ && IsWindow(window_) ? window_ : nullptr;
}

void Win32Form::showMessage(MessageKind kind, const std::string& text, const std::string& details)
{
    // Once ending_ is set, nothing is shown. The question answers no, and the file chooser and
    // help return nothing.
    if (ending_) {
        return;
    }
    std::string shown = text;
    if (!details.empty()) {
        // A blank line separates the message from its details.
        shown += "\r\n\r\n" + details;
    }
    const std::wstring wide = toWide(shown);
    const std::wstring title = toWide(messages::applicationTitle);
    // Any kind other than Error or Warning shows no icon.
    const UINT icon = kind == MessageKind::Error ? MB_ICONERROR : kind == MessageKind::Warning ? MB_ICONWARNING : 0;
    MessageBoxW(owner(), wide.c_str(), title.c_str(), MB_OK | icon);
}

bool Win32Form::askYesNo(const std::string& text, const std::string& details)
{
    if (ending_) {
        return false;
    }
    const std::wstring wide = toWide(details.empty() ? text : text + "\r\n\r\n" + details);
    const std::wstring title = toWide(messages::applicationTitle);
    // No is the default button, so pressing Enter answers no.
    return MessageBoxW(owner(), wide.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void Win32Form::showText(const std::string& title, const std::string& text)
{
    if (ending_) {
        return;
    }
    showTextDialog(instance_, owner(), std::string(messages::applicationTitle) + " - " + title, text);
}

std::optional<std::filesystem::path> Win32Form::chooseXmlFile(const std::filesystem::path& previous)
{
    if (ending_) {
        return std::nullopt;
    }
    // The buffer is zero-filled, so a previous name shorter than the buffer stays null-terminated.
    // A longer name is dropped and the field starts empty.
    std::wstring file(32768, L'\0');
    std::wstring folder;
    if (!previous.empty()) {
        const std::wstring name = previous.filename().wstring();
        if (name.size() < file.size()) {
            std::wmemcpy(file.data(), name.c_str(), name.size());
        }
        folder = previous.parent_path().make_preferred().wstring();
    }
    // Description and pattern come in pairs. The literal's own null adds the second zero that ends
    // the list.
    static const wchar_t filter[] = L"*.xml\0*.xml\0";
    const std::wstring title = toWide(messages::dialogTitle);
    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner();
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"xml";
    // A name that does not exist is taken too: the run itself answers it with its message.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    // c_str stops at the first null, dropping the rest of the 32768-character buffer.
    return std::filesystem::path(file.c_str());
}

bool Win32Form::hostWindowExists(std::uint32_t handle)
{
    return IsWindow(windowOf(handle)) != FALSE;
}

bool Win32Form::embedInHost(std::uint32_t handle)
{
    const HWND host = windowOf(handle);
    // The old styles are kept so that a failed embedding can restore the standalone window.
    const LONG_PTR oldStyle = GetWindowLongPtrW(window_, GWL_STYLE);
    const LONG_PTR oldExStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    if (embedding_ == Embedding::Child) {
        // The style first: a window becomes a child only with WS_CHILD set before SetParent.
        SetWindowLongPtrW(window_, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        SetWindowLongPtrW(window_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
        if (!SetParent(window_, host)) {
            SetWindowLongPtrW(window_, GWL_STYLE, oldStyle);
            SetWindowLongPtrW(window_, GWL_EXSTYLE, oldExStyle);
            return false;
        }
        host_ = host;
        // The window goes to the host's client origin, above the host's other children.
        SetWindowPos(window_, HWND_TOP, 0, 0, layout::clientWidth, layout::clientHeight,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE);
        return true;
    }
    // The owned window stays top-level and borderless. WS_EX_TOOLWINDOW keeps it off the taskbar.
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
    SetWindowLongPtrW(window_, GWL_EXSTYLE, WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW);
    // GWLP_HWNDPARENT of a top-level window is its owner: it stays above the host's window and
    // goes with it.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(host));
    // The owner is read back, since setting it through GWLP_HWNDPARENT reports no failure of its
    // own.
    if (GetWindow(window_, GW_OWNER) != host) {
        SetWindowLongPtrW(window_, GWL_STYLE, oldStyle);
        SetWindowLongPtrW(window_, GWL_EXSTYLE, oldExStyle);
        return false;
    }
    host_ = host;
    // SWP_FRAMECHANGED makes the new styles take effect. followHost then places the window over
    // the host's client area.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    followHost();
    return true;
}

void Win32Form::watchHost(std::uint32_t)
{
    // The handle is not needed here: the timer checks host_, which embedInHost set.
    SetTimer(window_, hostTimer, embedding_ == Embedding::Owned ? followMilliseconds : watchMilliseconds, nullptr);
}

void Win32Form::showPanels(Panels panels)
{
    panels_ = panels;
    if (panels == Panels::Both) {
        return;
    }
    const bool intake = panels == Panels::IntakeOnly;
    // IntakeOnly hides "importar" and every strip button, and moves "exportar" to its
    // panel-relative spot, because the panel now starts at the window's corner.
    ShowWindow(intake ? importar_ : exportar_, SW_HIDE);
    ShowWindow(close_, SW_HIDE);
    ShowWindow(help_, SW_HIDE);
    ShowWindow(review_, SW_HIDE);
    ShowWindow(undo_, SW_HIDE);
    // The panel moves to the window's corner, and its button with it.
    const layout::Rect& button = intake ? layout::exportarButton : layout::importarButton;
    SetWindowPos(intake ? exportar_ : importar_, nullptr, button.left, button.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // No erase is needed, because paint fills the whole client area.
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32Form::setBusy(bool busy)
{
    busy_ = busy;
    // The cursor changes at once. WM_SETCURSOR keeps the wait cursor only while busy_ is set.
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void Win32Form::closeWindow()
{
    if (window_) {
        // SendMessageW is synchronous, so FormClose has run and the window is destroyed by the
        // time this returns.
        SendMessageW(window_, WM_CLOSE, 0, 0);
    }
}

std::optional<std::string> Win32Form::showHelp(const std::filesystem::path& file, help::HelpRequest request)
{
    if (ending_) {
        return std::nullopt;
    }
    // Failures come back as a sentence for FormLogic to show.
    return showHtmlHelp(owner(), file, request);
}

} // namespace quelvane::app::win32
