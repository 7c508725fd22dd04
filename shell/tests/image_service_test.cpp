/*
 * Drives the image commands through a command registry, by name and JSON arguments, with the
 * platform's decoder and files in a temporary folder. Images are made from raw pixels, from
 * encoded bytes and from a file; each success yields a resource id that the later size, pixel and
 * close calls take. The steps share one resource table and run in order, so the last block can
 * close an id made by the block before it.
 */
#include "base64.h"
#include "host_services.h"
#include "temporary_folder.h"

using namespace quillorn;

namespace {

// A 2 x 1 PNG: one opaque red pixel, one half-transparent blue one.
constexpr char two_pixel_png_base64[] = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=";

std::string base64(std::string_view bytes)
{
    return base64_encode(bytes);
}

} // namespace

using ImageService = TemporaryFolder;

TEST_F(ImageService, MakesImagesFromPixelsBytesAndFilesOfTheDataFolderOnly)
{
    CommandRegistry registry;
    ResourceTable resources;
    auto root = m_path / "com.quillorn.app";
    // Relative paths start at `root`: "icons/two.png" below is root/icons/two.png. Both services
    // get the same resource table, because resource.close must find the ids that the image
    // commands handed out.
    register_image_service(registry, resources, platform::decode_image, ConfinedFolder { root, { root / "web-data" } });
    register_resource_service(registry, resources);
    auto call = [&](std::string_view command, Json args) { return registry.dispatch({ command, "main", args }); };

    // The explicit length of 8 matters: without it the string would end at the first zero byte and
    // hold only "\xff".
    const std::string rgba = std::string("\xff\x00\x00\xff\x00\x00\xff\x80", 8);
    auto made = call("image.new", { { "width", 2 }, { "height", 1 }, { "rgba", base64(rgba) } });
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*call("image.size", { { "rid", *made } }), (Json { { "width", 2 }, { "height", 1 } }));
    EXPECT_EQ(*call("image.rgba", { { "rid", *made } }), base64(rgba));
    EXPECT_FALSE(call("image.new", { { "width", 3 }, { "height", 1 }, { "rgba", base64(rgba) } })) << "too few bytes for 3 pixels";
    // Eight bytes encode to 12 base64 characters, the last one "="; this text has 11, and it must
    // be refused rather than completed.
    EXPECT_FALSE(call("image.new", { { "width", 2 }, { "height", 1 }, { "rgba", "/wAA/wAA/4A" } })) << "base64 cut short";

    auto decoded = call("image.from_bytes", { { "bytes", two_pixel_png_base64 } });
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*call("image.rgba", { { "rid", *decoded } }), base64(rgba));
    // The argument is valid base64, so the refusal has to come from the image decoder.
    EXPECT_FALSE(call("image.from_bytes", { { "bytes", base64("not an image") } }));

    auto png = base64_decode(two_pixel_png_base64);
    ASSERT_TRUE(png);
    write(root / "icons/two.png", *png);
    // The same valid PNG lies outside `root`, so the two refusals below are about its place and
    // not about a missing or broken file. One reaches it by climbing with "..", the other by its
    // absolute path.
    write(m_path / "outside.png", *png);
    auto from_file = call("image.from_path", { { "path", "icons/two.png" } });
    ASSERT_TRUE(from_file) << from_file.error();
    EXPECT_EQ(*call("image.size", { { "rid", *from_file } }), (Json { { "width", 2 }, { "height", 1 } }));
    EXPECT_FALSE(call("image.from_path", { { "path", "../outside.png" } }));
    EXPECT_FALSE(call("image.from_path", { { "path", (m_path / "outside.png").string() } }));

    ASSERT_TRUE(call("resource.close", { { "rid", *from_file } }));
    // A closed id is an error for later commands, and closing it a second time fails too instead
    // of passing quietly.
    EXPECT_FALSE(call("image.size", { { "rid", *from_file } }));
    EXPECT_FALSE(call("resource.close", { { "rid", *from_file } }));
}
