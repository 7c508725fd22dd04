// Test helper for the Windows program under Wine: waits for a top-level window with the
// given title and prints the texts of its controls one a line ("class: text"). With
// "close", it also saves a picture of the window for people to look at, then closes it
// as its Close button would.
// usage: dialog-probe.exe wait TITLE | dialog-probe.exe close TITLE PICTURE.bmp
// Waits up to 60 s for the window. Exit status: 0 done, 1 no such window, 2 usage error.

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), length, nullptr, nullptr);
    return converted;
}

std::wstring text_of(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring class_of(HWND window)
{
    wchar_t name[256];
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

BOOL CALLBACK print_control(HWND control, LPARAM)
{
    auto text = text_of(control);
    if (!text.empty() && IsWindowVisible(control)) {
        // One line per control: line breaks inside a text become "\n".
        std::string line = utf8(text);
        std::string escaped;
        for (char c : line)
            escaped += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
        std::printf("%s: %s\n", utf8(class_of(control)).c_str(), escaped.c_str());
    }
    return TRUE;
}

// The window as the screen shows it, as a 24-bit BMP.
bool save_picture(HWND window, const wchar_t* file)
{
    RECT box {};
    GetWindowRect(window, &box);
    int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info {};
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
    GdiFlush();
    DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
    BITMAPFILEHEADER header { 0x4d42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + row * height), 0, 0,
        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) };
    bool saved = false;
    if (FILE* out = _wfopen(file, L"wb")) {
        saved = std::fwrite(&header, sizeof header, 1, out) == 1 && std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1
            && std::fwrite(bits, row * height, 1, out) == 1;
        std::fclose(out);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    bool close = argc == 4 && std::wstring_view(argv[1]) == L"close";
    if (!close && !(argc == 3 && std::wstring_view(argv[1]) == L"wait")) {
        std::fprintf(stderr, "usage: dialog-probe wait TITLE | dialog-probe close TITLE PICTURE.bmp\n");
        return 2;
    }
    const wchar_t* title = argv[2];
    HWND window = nullptr;
    for (int tries = 0; tries < 600 && !window; ++tries) {
        window = FindWindowW(nullptr, title);
        if (!window || !IsWindowVisible(window)) {
            window = nullptr;
            Sleep(100);
        }
    }
    if (!window) {
        std::fprintf(stderr, "dialog-probe: no window titled %s\n", utf8(title).c_str());
        return 1;
    }
    // Until the dialog has laid out and drawn its controls.
    for (int tries = 0; tries < 50; ++tries) {
        std::vector<HWND> shown;
        EnumChildWindows(window, [](HWND child, LPARAM found) {
            if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        }, reinterpret_cast<LPARAM>(&shown));
        if (!shown.empty())
            break;
        Sleep(100);
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::printf("title: %s\n", utf8(text_of(window)).c_str());
    EnumChildWindows(window, print_control, 0);
    std::fflush(stdout);
    if (!close)
        return 0;
    if (!save_picture(window, argv[3]))
        std::fprintf(stderr, "dialog-probe: the picture could not be saved\n");
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}
