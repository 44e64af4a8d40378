// The window end to end on Windows (or Wine), as the timetabling host uses it: a host window of
// ours starts quelvane.exe with a mode word and the window's handle, and plays the user through
// the window's controls, the open dialog and the message boxes, found by their classes and ids.
//
//   quelvane_win32_host run QUELVANE_EXE FILL_SOLUC_EXE CENTRO_XML [auto|child] [HELP_CHM NO_TOPIC_CHM]
//       The whole journey: intake (the host's window moved, minimised, hidden and restored meanwhile),
//       delivery, a missing file, a table held by another process and Escape after the refusal,
//       the host's window going away while the open dialog shows, and the window alone: the
//       review's dialog and help (F1 and the help button, with HELP_CHM beside the program, which
//       has a topic for the window's context number, and NO_TOPIC_CHM, which lacks it). With the
//       embedding the window picks itself (a child on Windows, an owned window under Wine).
//       "child" forces the SetParent embedding (QUELVANE_EMBEDDING) and runs the intake and the
//       host's going away only.
//   quelvane_win32_host show QUELVANE_EXE MODE
//       Opens the host's window with the tool inside in MODE, prints "READY" and waits for stdin
//       to end: for screenshots.
//   quelvane_win32_host hold FILE EVENT
//       The second process of the held-table case: opens FILE without sharing, signals EVENT and
//       keeps the file until EVENT-release is signalled.
//
// Every wait is for a state (a window, a process's end), polled, with a deadline.
#include "app/win32/ControlIds.h"
#include "app/win32/ResourceIds.h"

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using quelvane::app::win32::BExportarId;
using quelvane::app::win32::BImportarId;
using quelvane::app::win32::BRevisarId;
using quelvane::app::win32::Button1Id;
using quelvane::app::win32::formClassName;

constexpr int clientWidth = 632;
constexpr int clientHeight = 266;
constexpr DWORD deadlineMilliseconds = 90000; // Wine on a loaded machine is slow to start

std::string narrow(const std::wstring& wide)
{
    if (wide.empty()) {
        return {};
    }
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what)
{
    throw Failure(what);
}

void step(const std::string& what)
{
    std::printf("--- %s\n", what.c_str());
    std::fflush(stdout);
}

// Polls `done` until it holds; false at the deadline.
bool waitFor(const std::function<bool()>& done, DWORD milliseconds = deadlineMilliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

std::wstring className(HWND window)
{
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

std::wstring windowText(HWND window)
{
    // WM_GETTEXT with a timeout: the window belongs to another process that may be busy.
    wchar_t text[1024] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &result);
    return text;
}

DWORD processOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// A visible top-level window of `process` with this class and (when given) this title.
HWND findTopLevel(DWORD process, const wchar_t* windowClass, const wchar_t* title)
{
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        const wchar_t* title;
        HWND found;
    } search {process, windowClass, title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            if (processOf(window) != s.process || !IsWindowVisible(window) || className(window) != s.windowClass) {
                return TRUE;
            }
            if (s.title && windowText(window) != s.title) {
                return TRUE;
            }
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// ---- the host's window, on a thread of its own so that it answers while the test waits

struct Host {
    HWND window = nullptr;
    HANDLE thread = nullptr;
};

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI hostThread(LPVOID parameter)
{
    auto* host = static_cast<Host*>(parameter);
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = hostProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.hbrBackground = CreateSolidBrush(RGB(70, 90, 120));
    windowClass.lpszClassName = L"QuelvaneTestHost";
    RegisterClassExW(&windowClass);
    host->window
        = CreateWindowExW(0, L"QuelvaneTestHost", L"Vortimo (anfitrión de prueba)", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          40, 30, 760, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

Host openHost()
{
    static Host host;
    host.window = nullptr;
    host.thread = CreateThread(nullptr, 0, hostThread, &host, 0, nullptr);
    if (!waitFor([] { return host.window && IsWindowVisible(host.window); })) {
        fail("the host's window did not open");
    }
    return host;
}

void destroyHost(Host& host)
{
    PostMessageW(host.window, WM_CLOSE, 0, 0);
    WaitForSingleObject(host.thread, deadlineMilliseconds);
    CloseHandle(host.thread);
}

std::wstring handleText(HWND window)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window) & 0xFFFFFFFFu));
    return text;
}

// ---- files

std::wstring folderOf(const std::wstring& file)
{
    return file.substr(0, file.find_last_of(L"\\/"));
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readBytes(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char buffer[65536];
    DWORD count = 0;
    while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        bytes.append(buffer, count);
    }
    CloseHandle(file);
    return bytes;
}

// Every file of a folder: its bytes where it can be read, else its size and time of writing.
std::map<std::wstring, std::string> snapshot(const std::wstring& folder)
{
    std::map<std::wstring, std::string> files;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return files;
    }
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            continue;
        }
        const std::wstring path = folder + L"\\" + found.cFileName;
        std::string content = readBytes(path);
        if (content.empty()) {
            std::ostringstream held;
            held << "size " << found.nFileSizeLow << " written " << found.ftLastWriteTime.dwLowDateTime << ':'
                 << found.ftLastWriteTime.dwHighDateTime;
            content = held.str();
        }
        files[found.cFileName] = content;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// ---- the tool

struct Scene {
    std::wstring quelvane; // the copy beside which Vortimo.ini is written
    std::wstring fillSoluc;
    std::wstring document; // the centre document, in a folder with non-ASCII letters
    std::wstring help; // a help file with a topic for the window's context number
    std::wstring helpWithoutTopic; // one without it
    std::wstring workingFolder = L"C:\\VTEMP";
    bool child = false;
    Host host;
};

class Tool {
public:
    Tool(const Scene& scene, const std::wstring& arguments)
        : scene_(scene)
    {
        std::wstring commandLine = L"\"" + scene.quelvane + L"\" " + arguments;
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_)) {
            fail("quelvane.exe did not start: error " + std::to_string(GetLastError()));
        }
    }
    ~Tool()
    {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 99);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // Waits until the tool's window is in the host's and checks where and how it sits there.
    HWND waitEmbedded()
    {
        const HWND host = scene_.host.window;
        HWND window = nullptr;
        const bool found = waitFor([&] {
            window = scene_.child ? FindWindowExW(host, nullptr, formClassName, nullptr)
                                  : findTopLevel(id(), formClassName, nullptr);
            return window && processOf(window) == id() && IsWindowVisible(window);
        });
        if (!found) {
            fail(scene_.child ? "the window did not become a child of the host's window"
                              : "the window did not appear over the host's window");
        }
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        if (style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) {
            fail("the embedded window has a border");
        }
        if (scene_.child) {
            if (GetParent(window) != host || !(style & WS_CHILD)) {
                fail("the window is not a child of the host's window");
            }
        } else if (GetWindow(window, GW_OWNER) != host || (style & WS_CHILD)) {
            fail("the window is not a top-level window owned by the host's window");
        }
        checkPlace(window);
        return window;
    }

    // The window's client area covers the host's from its top-left corner, at 632 x 266.
    void checkPlace(HWND window)
    {
        POINT origin {0, 0};
        ClientToScreen(scene_.host.window, &origin);
        RECT placed;
        GetWindowRect(window, &placed);
        RECT client;
        GetClientRect(window, &client);
        if (placed.left != origin.x || placed.top != origin.y || client.right != clientWidth
            || client.bottom != clientHeight || placed.right - placed.left != clientWidth) {
            std::ostringstream where;
            where << "the window sits at " << placed.left << ',' << placed.top << " with " << client.right << 'x'
                  << client.bottom << "; the host's client area starts at " << origin.x << ',' << origin.y;
            fail(where.str());
        }
    }

    void click(HWND window, int controlId)
    {
        const HWND button = GetDlgItem(window, controlId);
        if (!button || !IsWindowVisible(button)) {
            fail("button " + std::to_string(controlId) + " is not shown");
        }
        // Posted: the click runs a modal dialog, and the test must go on meanwhile.
        PostMessageW(button, BM_CLICK, 0, 0);
    }

    void chooseFile(const std::wstring& path)
    {
        step("choose " + narrow(path) + " in the open dialog");
        HWND dialog = nullptr;
        if (!waitFor([&] { return (dialog = findTopLevel(id(), L"#32770", L"Archivo XML")) != nullptr; })) {
            fail("no open dialog titled \"Archivo XML\" appeared");
        }
        // The file name box: a combo box in the explorer-style dialog (cmb13), an edit box in others
        // (edt1).
        HWND name = GetDlgItem(dialog, 0x47C);
        if (!name) {
            name = GetDlgItem(dialog, 0x480);
        }
        if (!name) {
            fail("the open dialog has no file name box");
        }
        DWORD_PTR result = 0;
        SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000,
                            &result);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        if (!waitFor([&] { return !IsWindow(dialog); })) {
            fail("the open dialog did not take the file");
        }
    }

    // Waits for a message box captioned "Quelvane", checks that its text starts with `expected`
    // (or holds it, with `anywhere`), and presses OK.
    std::wstring confirm(const std::wstring& expected, bool anywhere = false)
    {
        step("confirm the message \"" + narrow(expected) + "\"");
        HWND box = nullptr;
        if (!waitFor([&] { return (box = findTopLevel(id(), L"#32770", L"Quelvane")) != nullptr; })) {
            fail("no message box captioned \"Quelvane\" appeared");
        }
        const HWND textControl = GetDlgItem(box, 0xFFFF);
        const std::wstring text = textControl ? windowText(textControl) : std::wstring();
        const bool matches = anywhere ? text.find(expected) != std::wstring::npos : text.rfind(expected, 0) == 0;
        if (!matches) {
            fail("the message box says \"" + narrow(text) + "\", expected \"" + narrow(expected) + "\"");
        }
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (!waitFor([&] { return !IsWindow(box); })) {
            fail("the message box did not close");
        }
        return text;
    }

    void waitExit()
    {
        if (WaitForSingleObject(process_.hProcess, deadlineMilliseconds) != WAIT_OBJECT_0) {
            fail("quelvane.exe did not end");
        }
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        if (code != 0) {
            fail("quelvane.exe ended with status " + std::to_string(code));
        }
    }

private:
    const Scene& scene_;
    PROCESS_INFORMATION process_ {};
};

void expectReport(const Scene& scene, int code)
{
    const std::wstring report = folderOf(scene.quelvane) + L"\\Vortimo.ini";
    const std::string content = readBytes(report);
    const std::string line = "Transformado=" + std::to_string(code) + "\r\n";
    if (content.find("[Transformadores]\r\n") == std::string::npos || content.find(line) == std::string::npos) {
        fail("Vortimo.ini should hold " + line.substr(0, line.size() - 2) + ": \"" + content + "\"");
    }
    DeleteFileW(report.c_str());
}

const wchar_t* const workingTables[]
    = {L"ASIGNOMT", L"PROFT", L"AULAT", L"GRUPOST", L"ASIGT", L"DIASHORAST", L"COUNTSES"};

// The owned window hides while the host's window is minimised or hidden, and comes back with it
// at its client's corner, leaving the focus where the host's window has it.
void followHostState(Scene& scene, Tool& tool, HWND window)
{
    const struct {
        const char* away;
        int hide;
        int show;
    } cases[] = {{"minimised", SW_MINIMIZE, SW_RESTORE}, {"hidden", SW_HIDE, SW_SHOW}};
    for (const auto& c : cases) {
        step(std::string("the host's window is ") + c.away + ", then shown again");
        ShowWindow(scene.host.window, c.hide);
        if (!waitFor([&] { return !IsWindowVisible(window); }, 10000)) {
            fail(std::string("the window stays visible while the host's window is ") + c.away);
        }
        // Long enough for the window to have shown itself again had it been going to.
        Sleep(300);
        if (IsWindowVisible(window)) {
            fail(std::string("the window showed again while the host's window is ") + c.away);
        }
        ShowWindow(scene.host.window, c.show);
        SetForegroundWindow(scene.host.window);
        if (!waitFor([&] { return IsWindowVisible(window) != FALSE; }, 10000)) {
            fail(std::string("the window did not come back after the host's window was ") + c.away);
        }
        // The window follows the host's window on a timer, which may first show it where the
        // host's window was still on its way back from.
        waitFor(
            [&] {
                POINT origin {0, 0};
                ClientToScreen(scene.host.window, &origin);
                RECT placed;
                GetWindowRect(window, &placed);
                return placed.left == origin.x && placed.top == origin.y;
            },
            5000);
        tool.checkPlace(window);
        Sleep(300);
        if (GetForegroundWindow() == window) {
            fail("the window took the focus from the host's window as it came back");
        }
    }
}

void intake(Scene& scene, const std::wstring& mode)
{
    step("exportar: intake of the centre document");
    for (const wchar_t* table : workingTables) {
        DeleteFileW((scene.workingFolder + L"\\" + table + L".DBF").c_str());
    }
    Tool tool(scene, mode + L" " + handleText(scene.host.window));
    const HWND window = tool.waitEmbedded();
    if (IsWindowVisible(GetDlgItem(window, BImportarId))) {
        fail("the delivery button shows in intake mode");
    }
    if (!scene.child) {
        step("the host's window moves; the owned window follows it");
        SetWindowPos(scene.host.window, nullptr, 90, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        POINT origin {0, 0};
        ClientToScreen(scene.host.window, &origin);
        if (!waitFor([&] {
                RECT placed;
                GetWindowRect(window, &placed);
                return placed.left == origin.x && placed.top == origin.y;
            })) {
            fail("the window did not follow the host's window");
        }
        tool.checkPlace(window);
        followHostState(scene, tool, window);
    }
    tool.click(window, BExportarId);
    tool.chooseFile(scene.document);
    // After a first line counting what was left out, where the document leaves anything out.
    tool.confirm(L"Proceso finalizado", true);
    tool.waitExit();
    expectReport(scene, 1);
    for (const wchar_t* table : workingTables) {
        if (!exists(scene.workingFolder + L"\\" + table + L".DBF")) {
            fail("intake did not write " + narrow(table) + ".DBF in C:\\VTEMP");
        }
    }
    if (!exists(scene.workingFolder + L"\\COUNTSES.MDX")) {
        fail("intake did not write COUNTSES.MDX in C:\\VTEMP");
    }
}

void delivery(Scene& scene)
{
    step("importar: delivery from the solution the host left");
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION fill {};
    std::wstring commandLine = L"\"" + scene.fillSoluc + L"\" " + scene.workingFolder;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &fill)) {
        fail("the SOLUC filler did not start");
    }
    WaitForSingleObject(fill.hProcess, deadlineMilliseconds);
    DWORD filled = 1;
    GetExitCodeProcess(fill.hProcess, &filled);
    CloseHandle(fill.hThread);
    CloseHandle(fill.hProcess);
    if (filled != 0) {
        fail("the SOLUC filler failed");
    }

    const std::wstring folder = folderOf(scene.document);
    const std::wstring output = folder + L"\\ResultadoVortimo" + scene.document.substr(folder.size() + 1);
    DeleteFileW(output.c_str());
    std::wstring handle = handleText(scene.host.window);
    for (wchar_t& c : handle) {
        c = static_cast<wchar_t>(towlower(c)); // the host may write the handle in small letters
    }
    Tool tool(scene, L"importar " + handle);
    const HWND window = tool.waitEmbedded();
    if (IsWindowVisible(GetDlgItem(window, BExportarId))) {
        fail("the intake button shows in delivery mode");
    }
    tool.click(window, BImportarId);
    tool.confirm(L"Deberá Abrir el fichero XML de PINCEL-Ekade,\r\ndesde el cual realizó la Importación a Vortimo");
    tool.chooseFile(scene.document);
    tool.confirm(L"Proceso finalizado");
    tool.waitExit();
    expectReport(scene, 1);
    const std::string written = readBytes(output);
    if (written.find("<actividad") == std::string::npos) {
        fail("the timetable document " + narrow(output) + " holds no actividad");
    }
}

void missingFile(Scene& scene)
{
    step("EXPORTAR: a file that does not exist");
    Tool tool(scene, L"EXPORTAR " + handleText(scene.host.window));
    const HWND window = tool.waitEmbedded();
    step("F1 without a help file beside the program");
    PostMessageW(GetDlgItem(window, BExportarId), WM_KEYDOWN, VK_F1, 1);
    if (tool.confirm(L"No se encuentra el archivo de ayuda ").find(L"EKADE.chm") == std::wstring::npos) {
        fail("the help message does not name EKADE.chm");
    }
    tool.click(window, BExportarId);
    tool.chooseFile(folderOf(scene.document) + L"\\no-existe.xml");
    tool.confirm(L"No existe archivo");
    tool.waitExit();
    expectReport(scene, -1);
}

void heldTable(Scene& scene)
{
    step("exportar while another program holds PROFT.DBF");
    const std::wstring held = scene.workingFolder + L"\\PROFT.DBF";
    const std::wstring eventName = L"QuelvaneE2EHeld-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE heldEvent = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    const HANDLE releaseEvent = CreateEventW(nullptr, TRUE, FALSE, (eventName + L"-release").c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" hold \"" + held + L"\" " + eventName;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holder {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &holder)) {
        fail("the holding process did not start");
    }
    const HANDLE waits[] = {heldEvent, holder.hProcess};
    if (WaitForMultipleObjects(2, waits, FALSE, deadlineMilliseconds) != WAIT_OBJECT_0) {
        fail("the holding process could not open " + narrow(held));
    }
    const auto before = snapshot(scene.workingFolder);

    {
        Tool tool(scene, L"exportar " + handleText(scene.host.window));
        const HWND window = tool.waitEmbedded();
        tool.click(window, BExportarId);
        tool.chooseFile(scene.document);
        tool.confirm(L"por otro programa", true);
        // The run stopped on an error: the window stays for another try, and says 0 at close.
        if (!IsWindow(window) || !tool.running()) {
            fail("the window closed after the refusal");
        }
        // Its close button lies under the panel in host mode.
        step("Escape closes the window, as closing it does");
        PostMessageW(GetDlgItem(window, BExportarId), WM_KEYDOWN, VK_ESCAPE, 1);
        tool.waitExit();
        expectReport(scene, 0);
    }
    if (snapshot(scene.workingFolder) != before) {
        fail("the refused intake changed the working folder");
    }
    SetEvent(releaseEvent);
    WaitForSingleObject(holder.hProcess, deadlineMilliseconds);
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
    CloseHandle(heldEvent);
    CloseHandle(releaseEvent);
}

// Every visible top-level window of `process`.
std::set<HWND> windowsOf(DWORD process)
{
    struct Search {
        DWORD process;
        std::set<HWND> found;
    } search {process, {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            if (processOf(window) == s.process && IsWindowVisible(window)) {
                s.found.insert(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void hostGoesAway(Scene& scene)
{
    step("the host's window is destroyed while the open dialog shows");
    Tool tool(scene, L"exportar " + handleText(scene.host.window));
    const HWND window = tool.waitEmbedded();
    tool.click(window, BExportarId);
    if (!waitFor([&] { return findTopLevel(tool.id(), L"#32770", L"Archivo XML") != nullptr; })) {
        fail("no open dialog titled \"Archivo XML\" appeared");
    }
    const std::set<HWND> before = windowsOf(tool.id());
    destroyHost(scene.host);
    // Until the tool has ended, no window of it may appear: whatever would have followed the
    // dialog (a message that no file was chosen) has nobody to read it. Watched closely, as such
    // a window may show only for a moment.
    while (tool.running()) {
        for (const HWND shown : windowsOf(tool.id())) {
            if (!before.count(shown)) {
                const std::wstring shownClass = className(shown);
                fail("after the host's window went, a window showed: "
                     + (shownClass.empty()
                            ? std::string("one that was gone again at once")
                            : "class " + narrow(shownClass) + ", \"" + narrow(windowText(shown)) + "\""));
            }
        }
        Sleep(2);
    }
    tool.waitExit();
    expectReport(scene, 0);
}

// Waits for a visible top-level window of the tool's process with this class; fails early when a
// message box captioned "Quelvane" shows instead, saying what it says.
HWND waitForWindowOrMessage(const Tool& tool, const wchar_t* windowClass, const std::string& what)
{
    HWND found = nullptr;
    HWND box = nullptr;
    waitFor([&] {
        found = findTopLevel(tool.id(), windowClass, nullptr);
        box = findTopLevel(tool.id(), L"#32770", L"Quelvane");
        return found || box;
    });
    if (!found) {
        fail(what + " did not open" + (box ? ": \"" + narrow(windowText(GetDlgItem(box, 0xFFFF))) + "\"" : ""));
    }
    return found;
}

void closeAndWait(HWND window, const std::string& what)
{
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!waitFor([&] { return !IsWindow(window); })) {
        fail(what + " did not close");
    }
}

// The window on its own: the review's report in a dialog that scrolls and resizes, and help.
void standalone(Scene& scene)
{
    step("quelvane.exe alone");
    Tool tool(scene, L"");
    HWND window = nullptr;
    if (!waitFor([&] { return (window = findTopLevel(tool.id(), formClassName, nullptr)) != nullptr; })) {
        fail("the window did not open");
    }

    step("Revisar cambios: the dry run's report");
    tool.click(window, BRevisarId);
    tool.chooseFile(scene.document);
    const HWND review = waitForWindowOrMessage(tool, L"#32770", "the review's dialog");
    if (windowText(review) != L"Quelvane - Revisar cambios") {
        fail("the review's dialog is captioned \"" + narrow(windowText(review)) + "\"");
    }
    const HWND text = GetDlgItem(review, QUELVANE_REVIEW_TEXT);
    const LONG_PTR textStyle = text ? GetWindowLongPtrW(text, GWL_STYLE) : 0;
    if (!(GetWindowLongPtrW(review, GWL_STYLE) & WS_THICKFRAME)) {
        fail("the review's dialog cannot be resized");
    }
    if (!(textStyle & ES_MULTILINE) || !(textStyle & ES_READONLY) || !(textStyle & WS_VSCROLL)
        || !(textStyle & WS_HSCROLL)) {
        fail("the review's text is not a read-only text that scrolls both ways");
    }
    DWORD_PTR lines = 0;
    SendMessageTimeoutW(text, EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &lines);
    if (windowText(text).rfind(L"Prueba de la carga: no se ha cambiado nada", 0) != 0 || lines < 10) {
        fail("the review's text is not the dry run's report, line by line: \"" + narrow(windowText(text)) + "\"");
    }
    step("the review's dialog grows, and its text with it");
    RECT textBefore;
    GetWindowRect(text, &textBefore);
    RECT dialogBefore;
    GetWindowRect(review, &dialogBefore);
    SetWindowPos(review, nullptr, 0, 0, dialogBefore.right - dialogBefore.left + 60,
                 dialogBefore.bottom - dialogBefore.top + 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // By as much as the dialog grew, in both directions.
    if (!waitFor(
            [&] {
                RECT now;
                GetWindowRect(text, &now);
                RECT dialog;
                GetWindowRect(review, &dialog);
                const int wider = (dialog.right - dialog.left) - (dialogBefore.right - dialogBefore.left);
                const int taller = (dialog.bottom - dialog.top) - (dialogBefore.bottom - dialogBefore.top);
                return wider > 0 && taller > 0 && now.right - now.left == textBefore.right - textBefore.left + wider
                    && now.bottom - now.top == textBefore.bottom - textBefore.top + taller;
            },
            10000)) {
        RECT textAfter;
        GetWindowRect(text, &textAfter);
        RECT dialogAfter;
        GetWindowRect(review, &dialogAfter);
        std::ostringstream sizes;
        sizes << "the review's text did not grow with its dialog: the dialog from "
              << dialogBefore.right - dialogBefore.left << 'x' << dialogBefore.bottom - dialogBefore.top << " to "
              << dialogAfter.right - dialogAfter.left << 'x' << dialogAfter.bottom - dialogAfter.top
              << ", the text from " << textBefore.right - textBefore.left << 'x' << textBefore.bottom - textBefore.top
              << " to " << textAfter.right - textAfter.left << 'x' << textAfter.bottom - textAfter.top;
        fail(sizes.str());
    }
    step("Escape closes the review's dialog");
    PostMessageW(GetDlgItem(review, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 1);
    if (!waitFor([&] { return !IsWindow(review); })) {
        fail("the review's dialog did not close with Escape");
    }

    const std::wstring besideProgram = folderOf(scene.quelvane) + L"\\EKADE.chm";
    step("F1 with a help file beside the program: the viewer at the window's topic");
    if (!CopyFileW(scene.help.c_str(), besideProgram.c_str(), FALSE)) {
        fail("could not copy the help file beside the program");
    }
    PostMessageW(GetDlgItem(window, BExportarId), WM_KEYDOWN, VK_F1, 1);
    closeAndWait(waitForWindowOrMessage(tool, L"HH Parent", "the help viewer"), "the help viewer");
    step("the help button: the viewer at the contents");
    tool.click(window, Button1Id);
    closeAndWait(waitForWindowOrMessage(tool, L"HH Parent", "the help viewer"), "the help viewer");
    // The viewer opened above at the topic asked for, not anywhere: without the window's topic
    // in the file, it does not open for F1.
    step("F1 with a help file that lacks the window's topic");
    if (!CopyFileW(scene.helpWithoutTopic.c_str(), besideProgram.c_str(), FALSE)) {
        fail("could not copy the help file beside the program");
    }
    PostMessageW(GetDlgItem(window, BExportarId), WM_KEYDOWN, VK_F1, 1);
    tool.confirm(L"No se puede mostrar el archivo de ayuda ");
    if (const HWND viewer = findTopLevel(tool.id(), L"HH Parent", nullptr)) {
        closeAndWait(viewer, "the help viewer");
    }
    DeleteFileW(besideProgram.c_str());

    closeAndWait(window, "the window");
    tool.waitExit();
}

// A folder of this run, with the program copied into it so that its report is the test's own.
std::wstring makeScratch(const std::wstring& quelvane, const std::wstring& document, Scene& scene)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring scratch = std::wstring(temp) + L"quelvane-e2e-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(scratch.c_str(), nullptr);
    scene.quelvane = scratch + L"\\quelvane.exe";
    if (!CopyFileW(quelvane.c_str(), scene.quelvane.c_str(), FALSE)) {
        fail("could not copy quelvane.exe into " + narrow(scratch));
    }
    // Letters outside ASCII on the way to the document: the path must reach the engine intact.
    const std::wstring documents = scratch + L"\\Año 2025";
    CreateDirectoryW(documents.c_str(), nullptr);
    scene.document = documents + L"\\Centro Ñandú.xml";
    if (!CopyFileW(document.c_str(), scene.document.c_str(), FALSE)) {
        fail("could not copy the centre document");
    }
    CreateDirectoryW(scene.workingFolder.c_str(), nullptr);
    // The intakes' backups stay in this run's folder.
    SetEnvironmentVariableW(L"QUELVANE_BACKUP_DIR", (scratch + L"\\backups").c_str());
    SetEnvironmentVariableW(L"QUELVANE_WORKDIR", nullptr);
    SetEnvironmentVariableW(L"QUELVANE_INI_DIR", nullptr);
    return scratch;
}

void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

int run(const std::vector<std::wstring>& arguments)
{
    if (arguments.size() < 4) {
        std::fputs("Uso: quelvane_win32_host run QUELVANE_EXE FILL_SOLUC_EXE CENTRO_XML [auto|child] [AYUDA_CHM "
                   "SIN_TEMA_CHM]\n",
                   stderr);
        return 2;
    }
    Scene scene;
    scene.fillSoluc = arguments[2];
    if (arguments.size() > 6) {
        scene.help = arguments[5];
        scene.helpWithoutTopic = arguments[6];
    }
    const bool forceChild = arguments.size() > 4 && arguments[4] == L"child";
    // Left to itself the window is a child on Windows and an owned window under Wine.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    scene.child = forceChild || !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
    SetEnvironmentVariableW(L"QUELVANE_EMBEDDING", forceChild ? L"child" : nullptr);
    std::wstring scratch;
    try {
        scratch = makeScratch(arguments[1], arguments[3], scene);
        scene.host = openHost();
        std::printf("host window %s\n", narrow(handleText(scene.host.window)).c_str());
        intake(scene, L"exportar");
        if (!forceChild) {
            delivery(scene);
            missingFile(scene);
            heldTable(scene);
            if (scene.help.empty()) {
                fail("no help files were given");
            }
            standalone(scene);
        }
        hostGoesAway(scene);
    } catch (const Failure& failure) {
        std::printf("FAIL: %s\n", failure.what());
        removeTree(scratch);
        return 1;
    }
    removeTree(scratch);
    std::puts("PASS");
    return 0;
}

int show(const std::vector<std::wstring>& arguments)
{
    if (arguments.size() < 3) {
        std::fputs("Uso: quelvane_win32_host show QUELVANE_EXE MODO\n", stderr);
        return 2;
    }
    Scene scene;
    scene.quelvane = arguments[1];
    scene.child = false;
    try {
        scene.host = openHost();
        Tool tool(scene, arguments[2] + L" " + handleText(scene.host.window));
        tool.waitEmbedded();
        std::puts("READY");
        std::fflush(stdout);
        char line[16];
        while (std::fgets(line, sizeof line, stdin)) { }
    } catch (const Failure& failure) {
        std::printf("FAIL: %s\n", failure.what());
        return 1;
    }
    return 0;
}

int hold(const std::vector<std::wstring>& arguments)
{
    if (arguments.size() < 3) {
        return 2;
    }
    const HANDLE file = CreateFileW(arguments[1].c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    const HANDLE heldEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[2].c_str());
    const HANDLE releaseEvent = OpenEventW(SYNCHRONIZE, FALSE, (arguments[2] + L"-release").c_str());
    if (!heldEvent || !releaseEvent) {
        return 4;
    }
    SetEvent(heldEvent);
    WaitForSingleObject(releaseEvent, INFINITE);
    CloseHandle(file);
    return 0;
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments(raw + 1, raw + count);
    LocalFree(raw);
    if (!arguments.empty() && arguments[0] == L"run") {
        return run(arguments);
    }
    if (!arguments.empty() && arguments[0] == L"show") {
        return show(arguments);
    }
    if (!arguments.empty() && arguments[0] == L"hold") {
        return hold(arguments);
    }
    std::fputs("Uso: quelvane_win32_host run|show|hold ...\n", stderr);
    return 2;
}
