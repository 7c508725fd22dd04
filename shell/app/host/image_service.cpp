/*
 * Registers the image commands, which turn raw pixels, encoded bytes or a file into an Image in
 * the resource table and give the page only its number. The creating commands all end in
 * add_image; image.rgba and image.size find the object again through image_argument. The handlers
 * refer to the table without owning it, so it must outlive them, while the decoder and the folder
 * are held by the handlers themselves.
 */
#include "host_services.h"

#include "base64.h"

#include <fstream>
#include <sstream>

namespace quillorn {

namespace {

// Deriving from Resource lets the table hold it and lets get<Image> check the type with a dynamic
// cast. The number of another kind of resource therefore gives an error here.
struct Image : Resource {
    explicit Image(platform::RgbaImage decoded)
        : pixels(std::move(decoded))
    {
    }
    platform::RgbaImage pixels;
};

Result<std::string> base64_argument(const Json& args, std::string_view name)
{
    auto text = string_argument(args, name);
    if (!text)
        return Error { text.error() };
    auto decoded = base64_decode(*text);
    if (!decoded)
        return Error { "the argument \"" + std::string(name) + "\": " + decoded.error() };
    return decoded;
}

// The image a call names by its resource id.
Result<std::shared_ptr<Image>> image_argument(const ResourceTable& resources, const Json& args)
{
    auto id = integer_argument(args, "rid");
    if (!id)
        return Error { id.error() };
    return resources.get<Image>(*id, "image");
}

} // namespace

void register_image_service(CommandRegistry& registry, ResourceTable& resources, ImageDecoder decode, ConfinedFolder folder)
{
    // The handlers copy this lambda, since it is a local of the registering function. It refers to
    // the table itself, so the copies stay valid after the return.
    auto add_image = [&resources](platform::RgbaImage image) -> Json { return Json(resources.add(std::make_shared<Image>(std::move(image)))); };

    registry.add("image.new", [add_image](const CommandCall& call) -> Result<Json> {
        auto width = integer_argument(call.args, "width");
        auto height = integer_argument(call.args, "height");
        // This range check has to come before the products below. At the limit they reach 16384 *
        // 16384 * 4 = 1073741824, which fits even a 32-bit int, and the casts to int lose nothing.
        if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
            return Error { "an image needs a width and a height of 1 to 16384 pixels" };
        auto pixels = base64_argument(call.args, "rgba");
        if (!pixels)
            return Error { pixels.error() };
        // Four bytes per pixel and no padding between rows: 2 x 3 pixels need exactly 24 bytes.
        // Too many bytes are refused like too few, so the buffer agrees with the stored width and
        // height.
        if (pixels->size() != static_cast<std::size_t>(*width * *height * 4))
            return Error { "an image of " + std::to_string(*width) + " x " + std::to_string(*height) + " pixels needs "
                + std::to_string(*width * *height * 4) + " bytes of RGBA, not " + std::to_string(pixels->size()) };
        return add_image({ static_cast<int>(*width), static_cast<int>(*height), std::vector<std::uint8_t>(pixels->begin(), pixels->end()) });
    });
    registry.add("image.from_bytes", [add_image, decode](const CommandCall& call) -> Result<Json> {
        auto bytes = base64_argument(call.args, "bytes");
        if (!bytes)
            return Error { bytes.error() };
        auto image = decode(*bytes);
        if (!image)
            return Error { image.error() };
        return add_image(std::move(*image));
    });
    // Only files of the application's own folder: a page must not read pictures from
    // anywhere else on the student's disk.
    registry.add("image.from_path", [add_image, decode, folder = std::move(folder)](const CommandCall& call) -> Result<Json> {
        auto path = string_argument(call.args, "path");
        if (!path)
            return Error { path.error() };
        auto file = confine_path(folder, *path);
        if (!file)
            return Error { file.error() };
        // Opens the path that confine_path returned, not the page's text. The error below repeats
        // only what the page sent.
        std::ifstream stream(*file, std::ios::binary);
        if (!stream)
            return Error { "the image file \"" + *path + "\" cannot be read" };
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        auto image = decode(bytes.str());
        if (!image)
            return Error { image.error() };
        return add_image(std::move(*image));
    });
    registry.add("image.rgba", [&resources](const CommandCall& call) -> Result<Json> {
        auto image = image_argument(resources, call.args);
        if (!image)
            return Error { image.error() };
        return Json(base64_encode((*image)->pixels.pixels));
    });
    registry.add("image.size", [&resources](const CommandCall& call) -> Result<Json> {
        auto image = image_argument(resources, call.args);
        if (!image)
            return Error { image.error() };
        return Json { { "width", (*image)->pixels.width }, { "height", (*image)->pixels.height } };
    });
}

} // namespace quillorn
