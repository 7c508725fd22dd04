/*
 * Decodes the first frame of an image in memory through a chain of Windows Imaging Component
 * objects: stream, decoder, frame, converter. COM is started on the calling thread first, and each
 * return after that goes through finish, which balances the start if it succeeded. The converted
 * pixels are copied into the returned image at the end.
 */
#include "image_decoder.h"

#include "webview2_com_win32.h"

#include <wincodec.h>

#include <limits>

namespace quillorn::platform {

using win32::ComPtr;

// Windows Imaging Component: the system's codecs (PNG, JPEG, GIF, BMP, TIFF, ICO, ...).
Result<RgbaImage> decode_image(std::string_view file_bytes)
{
    // The stream takes its length as a DWORD, so the cast below would cut a larger size short.
    if (file_bytes.size() > std::numeric_limits<DWORD>::max())
        return Error { "the image is too large to decode" };
    // Whatever thread asks: COM must be started on it (a no-op where it already is).
    HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, for a thread where COM was already started, counts as success and needs its own
    // CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be balanced, and decoding
    // still goes on.
    bool stop_com = SUCCEEDED(started);
    auto finish = [stop_com](Result<RgbaImage> result) {
        if (stop_com)
            CoUninitialize();
        return result;
    };

    RgbaImage image;
    {
        ComPtr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
            return finish(Error { "the system's image codecs are not available" });
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        ComPtr<IWICBitmapSource> converted;
        // The stream reads file_bytes in place, so those bytes must stay valid until CopyPixels
        // has run.
        if (FAILED(factory->CreateStream(&stream))
            || FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(file_bytes.data())), static_cast<DWORD>(file_bytes.size())))
            || FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder))
            || FAILED(decoder->GetFrame(0, &frame)))
            return finish(Error { "the bytes are not an image in a format this system can decode" });
        if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, frame.Get(), &converted)))
            return finish(Error { "the image cannot be converted to RGBA pixels" });
        // Should GetSize fail and leave these zeros, the size test below returns an error.
        UINT width = 0;
        UINT height = 0;
        converted->GetSize(&width, &height);
        if (width == 0 || height == 0 || width > 65535 || height > 65535)
            return finish(Error { "the image has no usable size" });
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
        if (FAILED(converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()), image.pixels.data())))
            return finish(Error { "the image's pixels cannot be read" });
    }
    return finish(std::move(image));
}

} // namespace quillorn::platform
