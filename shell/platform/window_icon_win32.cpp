/*
 * Rebuilds the executable's icon as 32-bit images with explicit alpha, once at the large and once
 * at the small system size for a given DPI. Each pass loads the icon, reads its colour and mask
 * bitmaps into byte arrays, settles the alpha and creates a new icon from the result. The GDI
 * objects made on the way are released within the pass, so only the finished icons leave this
 * code.
 */
#include "window_icon_win32.h"

#include "icon_alpha.h"
#include "win32_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillorn::platform::win32 {

namespace {

// The rows of a bitmap as 32-bit top-down pixels (blue, green, red, alpha).
std::vector<std::uint8_t> pixels_of(HDC screen, HBITMAP bitmap, int size)
{
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    // A negative height asks for the top row first; a positive one would give the rows bottom up.
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    // An empty vector tells the caller that reading failed.
    if (!GetDIBits(screen, bitmap, 0, size, pixels.data(), &format, DIB_RGB_COLORS))
        pixels.clear();
    return pixels;
}

Result<HICON> icon_at(int reported_size)
{
    int size = icon_size_or_default(reported_size);
    HICON loaded = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(application_icon_group), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (!loaded)
        return Error { "the application icon (group " + std::to_string(application_icon_group) + ") cannot be loaded at " + std::to_string(size)
            + " pixels: " + quillorn::win32::error_text(GetLastError()) };
    ICONINFO parts {};
    bool have_parts = GetIconInfo(loaded, &parts);
    // GetIconInfo hands out copies of the two bitmaps, so the icon can go at once, while the
    // copies have to be deleted separately below.
    DestroyIcon(loaded);
    if (!have_parts)
        return Error { "the application icon's images cannot be read: " + quillorn::win32::error_text(GetLastError()) };

    HDC screen = GetDC(nullptr);
    // A monochrome icon has no colour bitmap. Its pixels stay empty and end in the error below.
    auto pixels = parts.hbmColor ? pixels_of(screen, parts.hbmColor, size) : std::vector<std::uint8_t> {};
    auto mask_pixels = pixels_of(screen, parts.hbmMask, size);
    ReleaseDC(nullptr, screen);
    if (parts.hbmColor)
        DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    if (pixels.empty() || mask_pixels.empty())
        return Error { "the application icon has no 32-bit colour image at " + std::to_string(size) + " pixels" };

    std::vector<std::uint8_t> mask(mask_pixels.size() / 4);
    // The mask was widened to four bytes a pixel with black or white in each colour byte, so the
    // first byte is enough: pixel 3 is read from byte 12.
    for (std::size_t pixel = 0; pixel < mask.size(); ++pixel)
        mask[pixel] = mask_pixels[pixel * 4];
    take_alpha_from_mask_when_absent(pixels, mask);

    // Back into an icon from the pixels, as a 32-bit image with its own alpha.
    BITMAPV5HEADER header {};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // The masks describe the byte order pixels_of delivers: blue is the lowest byte of each
    // little-endian value and alpha the highest.
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    HDC context = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(context, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, context);
    if (!colour)
        return Error { "no bitmap for the application icon: " + quillorn::win32::error_text(GetLastError()) };
    // Both sides are top-down with four bytes a pixel, so rows have no padding and one straight
    // copy fits. The bitmap owns this memory.
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint8_t*>(bits));
    HBITMAP empty_mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO made { TRUE, 0, 0, empty_mask, colour };
    HICON icon = CreateIconIndirect(&made);
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
    DeleteObject(colour);
    DeleteObject(empty_mask);
    if (!icon)
        return Error { "the application icon cannot be made from its pixels: " + quillorn::win32::error_text(GetLastError()) };
    return icon;
}

} // namespace

Result<WindowIcons> application_icons(UINT dpi)
{
    auto big = icon_at(GetSystemMetricsForDpi(SM_CXICON, dpi));
    if (!big)
        return Error { big.error() };
    auto small = icon_at(GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    if (!small) {
        // The caller gets only the error, so nobody else could destroy the big icon.
        DestroyIcon(*big);
        return Error { small.error() };
    }
    return WindowIcons { *big, *small };
}

} // namespace quillorn::platform::win32
