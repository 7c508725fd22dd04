// Turns the portal's build folder into a C++ source holding the asset catalogue:
// every file Brotli-compressed under its "/"-rooted key, a script hash source per
// script file, and an (empty) hash list per HTML document.
//
// usage: quillorn-catalogue-builder DIST_DIR OUTPUT_CPP

#include "../core/brotli_codec.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SourceFile {
    std::string key;
    std::string bytes;
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::vector<SourceFile> collect_files(const fs::path& root)
{
    if (!fs::is_directory(root))
        throw std::runtime_error(root.string() + " is not a folder; build the portal first");
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::string key = "/" + fs::relative(entry.path(), root).generic_string();
        files.push_back({ key, read_file(entry.path()) });
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    if (files.empty())
        throw std::runtime_error(root.string() + " holds no files");
    return files;
}

std::string sha256_hash_source(const std::string& bytes)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    guint8 digest[32];
    gsize digest_length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &digest_length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, digest_length);
    std::string source = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return source;
}

bool is_script(const std::string& key)
{
    return key.ends_with(".js") || key.ends_with(".mjs");
}

// A brace list of character literals, not one string literal: MSVC refuses string
// literals over 64 KB. For today's catalogue (about 50 KB stored) GCC compiles both forms
// equally fast; at several megabytes the list takes several times longer.
void write_bytes_array(std::ostream& out, std::string_view bytes)
{
    static const char* const hex = "0123456789abcdef";
    constexpr size_t bytes_per_line = 24;
    for (size_t i = 0; i < bytes.size(); i += bytes_per_line) {
        out << "    ";
        for (size_t k = i; k < std::min(bytes.size(), i + bytes_per_line); ++k) {
            auto c = static_cast<unsigned char>(bytes[k]);
            out << "'\\x" << hex[c >> 4] << hex[c & 15] << "',";
        }
        out << "\n";
    }
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A short write (a full disk) must fail the build, not leave a truncated source that
// compiles into a broken catalogue or fails later with a puzzling compiler error. The
// output appears under its name only once every byte is on disk.
void write_completely(const fs::path& output, const std::string& text)
{
    if (output.has_parent_path())
        fs::create_directories(output.parent_path());
    fs::path partial = output;
    partial += ".partial";
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        if (!stream)
            throw std::runtime_error("cannot create " + partial.string());
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.close();
        if (!stream) {
            fs::remove(partial);
            throw std::runtime_error("cannot write " + partial.string() + " completely");
        }
    }
    if (fs::file_size(partial) != text.size()) {
        fs::remove(partial);
        throw std::runtime_error(partial.string() + " was written short");
    }
    fs::rename(partial, output);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " DIST_DIR OUTPUT_CPP\n";
        return 2;
    }
    try {
        auto files = collect_files(argv[1]);

        std::string blob;
        std::vector<std::pair<size_t, size_t>> ranges;
        std::vector<std::string> script_hashes;
        std::vector<std::string> documents;
        size_t uncompressed_total = 0;
        for (const auto& file : files) {
            auto compressed = quillorn::brotli_compress(file.bytes);
            ranges.emplace_back(blob.size(), compressed.size());
            blob += compressed;
            uncompressed_total += file.bytes.size();
            if (is_script(file.key))
                script_hashes.push_back(sha256_hash_source(file.bytes));
            if (file.key.ends_with(".html"))
                documents.push_back(file.key);
        }

        std::ostringstream out;
        out << "// Generated by quillorn-catalogue-builder from the portal build. Do not edit.\n"
            << "#include \"asset_catalogue.h\"\n\n"
            << "#include <array>\n\n"
            << "namespace quillorn {\n\nnamespace {\n\n"
            << "constexpr char stored_bytes[] = {\n";
        write_bytes_array(out, blob);
        if (blob.empty())
            out << "    '\\0',\n";
        out << "};\n\n";
        out << "constexpr CatalogueFile files[] = {\n";
        for (size_t i = 0; i < files.size(); ++i) {
            out << "    { " << quoted(files[i].key) << ", std::string_view(stored_bytes + " << ranges[i].first << ", "
                << ranges[i].second << "), " << files[i].bytes.size() << " },\n";
        }
        out << "};\n\n";
        out << "constexpr HashSource global_hashes[] = {\n";
        for (const auto& hash : script_hashes)
            out << "    { HashKind::Script, " << quoted(hash) << " },\n";
        if (script_hashes.empty())
            out << "    { HashKind::Script, {} },\n";
        out << "};\n\n";
        out << "constexpr DocumentHashes document_hashes[] = {\n";
        for (const auto& key : documents)
            out << "    { " << quoted(key) << ", {} },\n";
        if (documents.empty())
            out << "    { {}, {} },\n";
        out << "};\n\n} // namespace\n\n";
        out << "const AssetCatalogue& embedded_asset_catalogue()\n{\n"
            << "    static const AssetCatalogue catalogue {\n"
            << "        files,\n"
            << "        std::span<const HashSource>(global_hashes, " << script_hashes.size() << "),\n"
            << "        std::span<const DocumentHashes>(document_hashes, " << documents.size() << "),\n"
            << "    };\n    return catalogue;\n}\n\n} // namespace quillorn\n";

        write_completely(argv[2], out.str());
        std::cout << "catalogue: " << files.size() << " files, " << uncompressed_total << " bytes, " << blob.size()
                  << " bytes stored\n";
    } catch (const std::exception& error) {
        std::cerr << "catalogue build failed: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
