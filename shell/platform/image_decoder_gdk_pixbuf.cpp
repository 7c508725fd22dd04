/*
 * Decodes an image held in memory into tightly packed RGBA rows with gdk-pixbuf. A loader takes
 * the bytes in one write, and closing it finishes the decoding. The resulting pixbuf is brought to
 * four channels and copied out row by row, so the returned image shares no memory with gdk-pixbuf.
 */
#include "image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <memory>

namespace quillorn::platform {

Result<RgbaImage> decode_image(std::string_view file_bytes)
{
    std::unique_ptr<GdkPixbufLoader, decltype(&g_object_unref)> loader { gdk_pixbuf_loader_new(), g_object_unref };
    GError* error = nullptr;
    bool decoded = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(file_bytes.data()), file_bytes.size(), &error)
        && gdk_pixbuf_loader_close(loader.get(), &error);
    if (!decoded) {
        std::string message = error ? error->message : "unknown image format";
        if (error)
            g_error_free(error);
        // A loader that failed mid-way must still be closed before it goes.
        gdk_pixbuf_loader_close(loader.get(), nullptr);
        return Error { "the image cannot be decoded: " + message };
    }
    // Borrowed from the loader: it is not unreferenced here and must not be used once the loader
    // is gone.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf)
        return Error { "the image cannot be decoded: no picture in it" };

    // Always four 8-bit channels, whatever the file had.
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> rgba { gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0), g_object_unref };
    if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8)
        return Error { "the image cannot be decoded: unsupported pixel format" };
    RgbaImage image;
    image.width = gdk_pixbuf_get_width(rgba.get());
    image.height = gdk_pixbuf_get_height(rgba.get());
    int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guchar* rows = gdk_pixbuf_read_pixels(rgba.get());
    std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    image.pixels.resize(row_bytes * image.height);
    // The stride may include padding that the last row lacks, so rows are copied one at a time. At
    // width 3 each copy takes 12 bytes, and row 2 lands at byte 24.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + y * row_bytes, rows + static_cast<std::size_t>(y) * stride, row_bytes);
    return image;
}

} // namespace quillorn::platform
