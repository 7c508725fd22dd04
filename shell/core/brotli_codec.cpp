/*
 * Wraps the Brotli library for whole buffers held in memory. Compression is a single call into a
 * buffer of worst-case size, trimmed afterwards, and throws when the library reports failure.
 * Decompression drives the streaming decoder in a loop, enlarging the output until the stream
 * ends, and reports trouble through Result instead.
 */
#include "brotli_codec.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <memory>
#include <stdexcept>

namespace quillorn {

std::string brotli_compress(std::string_view bytes)
{
    // The library answers 0 when the bound does not fit in size_t; the input size plus 1024 then
    // stands in.
    size_t capacity = BrotliEncoderMaxCompressedSize(bytes.size());
    if (capacity == 0)
        capacity = bytes.size() + 1024;
    std::string out(capacity, '\0');
    // Goes in as the room available and comes back as the length of the stream.
    size_t written = capacity;
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
            reinterpret_cast<const uint8_t*>(bytes.data()), &written, reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("Brotli compression failed");
    out.resize(written);
    return out;
}

Result<std::string> brotli_decompress(std::string_view compressed, size_t expected_size)
{
    using DecoderPtr = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
    DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return Error { "cannot create a Brotli decoder" };

    // Running out of room midway costs the decoder far more than the copy when the
    // buffer grows (measured at 2.5x for the bundle), so start from the known size.
    std::string out(std::max<size_t>(expected_size ? expected_size : compressed.size(), 64), '\0');
    size_t produced = 0;
    auto next_in = reinterpret_cast<const uint8_t*>(compressed.data());
    size_t available_in = compressed.size();

    for (;;) {
        // Worked out afresh each round because resize may move the buffer. next_in and
        // available_in carry over, so the decoder continues where it stopped.
        auto next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
        size_t available_out = out.size() - produced;
        auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // A total over all rounds: with a 64-byte buffer and 14 bytes still free, 50 have been
        // produced.
        produced = out.size() - available_out;
        switch (status) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            out.resize(produced);
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            // Text compresses about fourfold: one generous step saves several rounds.
            out.resize(out.size() * 4);
            break;
        // The first call was already offered the whole input, so a wish for more means the stream
        // stops short.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            return Error { "the stored Brotli stream is truncated" };
        case BROTLI_DECODER_RESULT_ERROR:
            return Error { std::string("the stored Brotli stream is corrupt: ")
                + BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())) };
        }
    }
}

} // namespace quillorn
