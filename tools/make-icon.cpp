// make-icon: writes the program's icon files from text-art pictures.
//
//   make-icon OUTPUT.ico INPUT...          a Windows .ico, one image per input, in order
//   make-icon --png SIZE OUTPUT.png INPUT  a SIZE x SIZE PNG of one picture, each pixel
//                                          repeated SIZE / width times across and down
//                                          (a whole factor, so the pixels stay sharp)
//
// Each input is plain text:
//   # ...             comment; comments and blank lines may come anywhere before "pixels"
//   size W H          width and height, 1 to 256
//   depth D           bits per pixel: 1 (2 colours) or 4 (16 colours)
//   colour C RRGGBB   palette character C (any printable character but '#') and its colour
//   colour C none     C is a transparent pixel
//   pixels            then exactly H rows of W palette characters, top row first
// The palette holds the colours in the order they are declared. Transparent pixels are
// stored as black with their mask bit set, so a black entry is added after the declared
// colours when there is none and there is room for it.
//
// Each image is stored uncompressed: BITMAPINFOHEADER (height doubled), the palette of
// 2 or 16 entries, the colour bitmap bottom-up, then the 1-bit mask bottom-up; every
// row padded to 4 bytes. A PNG holds the palette (8-bit indexes, colour type 3), with one
// fully transparent entry of its own after the declared colours, and stores its pixels in
// uncompressed deflate blocks. The output depends only on the inputs.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<Rgb> palette;
    std::vector<int> index;          // palette index of each pixel, top row first
    std::vector<bool> transparent;   // mask bit of each pixel
};

constexpr int kUnknown = -1;
constexpr int kTransparent = -2;

[[noreturn]] void fail(const std::string& where, const std::string& message)
{
    throw std::runtime_error(where + ": " + message);
}

std::string at(const std::string& path, int line)
{
    return path + ":" + std::to_string(line);
}

std::optional<int> parseInt(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Rgb> parseRgb(std::string_view text)
{
    if (text.size() != 6)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 6, value, 16);
    if (error != std::errc() || end != text.data() + 6)
        return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

bool ignorable(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

std::string describe(char c)
{
    return std::string("'") + c + "'";
}

Picture readPicture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, "cannot open");

    Picture picture;
    std::array<int, 256> meaning;
    meaning.fill(kUnknown);
    int line = 0;
    std::string text;
    bool pixels = false;

    // Header: everything up to "pixels".
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (ignorable(text))
            continue;
        const auto w = words(text);
        const std::string here = at(path, line);
        if (w[0] == "size") {
            if (picture.width != 0)
                fail(here, "size given twice");
            if (w.size() != 3)
                fail(here, "expected \"size WIDTH HEIGHT\"");
            const auto width = parseInt(w[1]);
            const auto height = parseInt(w[2]);
            if (!width || !height || *width < 1 || *width > 256 || *height < 1 || *height > 256)
                fail(here, "width and height must be whole numbers from 1 to 256");
            picture.width = *width;
            picture.height = *height;
        } else if (w[0] == "depth") {
            if (picture.depth != 0)
                fail(here, "depth given twice");
            const auto depth = w.size() == 2 ? parseInt(w[1]) : std::nullopt;
            if (!depth || (*depth != 1 && *depth != 4))
                fail(here, "expected \"depth 1\" or \"depth 4\"");
            picture.depth = *depth;
        } else if (w[0] == "colour") {
            if (w.size() != 3 || w[1].size() != 1)
                fail(here, "expected \"colour C RRGGBB\" or \"colour C none\"");
            const char c = w[1][0];
            if (c == '#' || c < '!' || c > '~')
                fail(here, "palette character must be printable ASCII other than '#'");
            auto& slot = meaning[static_cast<unsigned char>(c)];
            if (slot != kUnknown)
                fail(here, "palette character " + describe(c) + " declared twice");
            if (w[2] == "none") {
                slot = kTransparent;
            } else {
                const auto rgb = parseRgb(w[2]);
                if (!rgb)
                    fail(here, "colour \"" + w[2] + "\" is not six hex digits or \"none\"");
                slot = static_cast<int>(picture.palette.size());
                picture.palette.push_back(*rgb);
            }
        } else if (w[0] == "pixels" && w.size() == 1) {
            pixels = true;
            break;
        } else {
            fail(here, "unknown line \"" + text + "\"");
        }
    }
    const std::string here = at(path, line);
    if (!pixels)
        fail(here, "no \"pixels\" line");
    if (picture.width == 0)
        fail(here, "no \"size\" line before \"pixels\"");
    if (picture.depth == 0)
        fail(here, "no \"depth\" line before \"pixels\"");
    const std::size_t room = std::size_t{1} << picture.depth;
    if (picture.palette.size() > room)
        fail(here, std::to_string(picture.palette.size()) + " colours declared, depth " +
                       std::to_string(picture.depth) + " allows at most " + std::to_string(room));

    // Rows.
    const auto count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    picture.index.reserve(count);
    picture.transparent.reserve(count);
    for (int row = 0; row < picture.height; ++row) {
        if (!std::getline(in, text))
            fail(at(path, line), "expected " + std::to_string(picture.height) + " rows, found " +
                                     std::to_string(row));
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.size() != static_cast<std::size_t>(picture.width))
            fail(at(path, line), "row is " + std::to_string(text.size()) + " characters wide, expected " +
                                     std::to_string(picture.width));
        for (std::size_t x = 0; x < text.size(); ++x) {
            const int m = meaning[static_cast<unsigned char>(text[x])];
            if (m == kUnknown)
                fail(at(path, line), "unknown palette character " + describe(text[x]) + " in column " +
                                         std::to_string(x + 1));
            picture.index.push_back(m == kTransparent ? 0 : m);
            picture.transparent.push_back(m == kTransparent);
        }
    }
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!ignorable(text))
            fail(at(path, line), "more than " + std::to_string(picture.height) + " rows");
    }

    // Transparent pixels take the first black entry, added if missing.
    bool anyTransparent = false;
    for (const bool t : picture.transparent)
        anyTransparent = anyTransparent || t;
    if (anyTransparent) {
        std::size_t black = 0;
        while (black < picture.palette.size() && !(picture.palette[black] == Rgb{}))
            ++black;
        if (black == picture.palette.size()) {
            if (black == room)
                fail(path, "transparent pixels need a black palette entry, and all " +
                               std::to_string(room) + " colours of depth " +
                               std::to_string(picture.depth) + " are taken");
            picture.palette.push_back(Rgb{});
        }
        for (std::size_t i = 0; i < count; ++i)
            if (picture.transparent[i])
                picture.index[i] = static_cast<int>(black);
    }
    return picture;
}

void put8(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xffu));
}

void put16(Bytes& out, unsigned value)
{
    put8(out, value);
    put8(out, value >> 8);
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, value & 0xffffu);
    put16(out, value >> 16);
}

std::size_t stride(int width, int bits)
{
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

// Packs one bitmap bottom-up, most significant bits first, rows padded to 4 bytes.
template <typename Value>
void putBitmap(Bytes& out, const Picture& picture, int bits, Value value)
{
    const std::size_t rowBytes = stride(picture.width, bits);
    for (int y = picture.height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                  static_cast<std::size_t>(x);
            const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
            const auto shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (value(i) << shift));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

Bytes imageBytes(const Picture& picture)
{
    const std::size_t colourSize = stride(picture.width, picture.depth) * static_cast<std::size_t>(picture.height);
    const std::size_t maskSize = stride(picture.width, 1) * static_cast<std::size_t>(picture.height);
    Bytes out;
    put32(out, 40);                                                // biSize
    put32(out, static_cast<std::uint32_t>(picture.width));         // biWidth
    put32(out, static_cast<std::uint32_t>(2 * picture.height));    // biHeight: colour + mask
    put16(out, 1);                                                 // biPlanes
    put16(out, static_cast<unsigned>(picture.depth));              // biBitCount
    put32(out, 0);                                                 // biCompression: none
    put32(out, static_cast<std::uint32_t>(colourSize + maskSize)); // biSizeImage
    put32(out, 0);                                                 // biXPelsPerMeter
    put32(out, 0);                                                 // biYPelsPerMeter
    put32(out, 0);                                                 // biClrUsed: all
    put32(out, 0);                                                 // biClrImportant: all
    const std::size_t entries = std::size_t{1} << picture.depth;
    for (std::size_t i = 0; i < entries; ++i) {
        const Rgb c = i < picture.palette.size() ? picture.palette[i] : Rgb{};
        put8(out, c.b);
        put8(out, c.g);
        put8(out, c.r);
        put8(out, 0);
    }
    putBitmap(out, picture, picture.depth,
              [&](std::size_t i) { return static_cast<unsigned>(picture.index[i]); });
    putBitmap(out, picture, 1, [&](std::size_t i) { return picture.transparent[i] ? 1u : 0u; });
    return out;
}

Bytes iconFile(const std::vector<Picture>& pictures)
{
    std::vector<Bytes> images;
    for (const auto& picture : pictures)
        images.push_back(imageBytes(picture));

    Bytes out;
    put16(out, 0);                                        // idReserved
    put16(out, 1);                                        // idType: icon
    put16(out, static_cast<unsigned>(pictures.size()));   // idCount
    std::size_t offset = 6 + 16 * pictures.size();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        put8(out, p.width == 256 ? 0u : static_cast<unsigned>(p.width));    // bWidth
        put8(out, p.height == 256 ? 0u : static_cast<unsigned>(p.height));  // bHeight
        put8(out, 1u << p.depth);                                           // bColorCount
        put8(out, 0);                                                       // bReserved
        put16(out, 1);                                                      // wPlanes
        put16(out, static_cast<unsigned>(p.depth));                         // wBitCount
        put32(out, static_cast<std::uint32_t>(images[i].size()));           // dwBytesInRes
        put32(out, static_cast<std::uint32_t>(offset));                     // dwImageOffset
        offset += images[i].size();
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

void putBig32(Bytes& out, std::uint32_t value)
{
    put8(out, value >> 24);
    put8(out, value >> 16);
    put8(out, value >> 8);
    put8(out, value);
}

std::uint32_t crc32(const Bytes& bytes, std::size_t from)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

std::uint32_t adler32(const Bytes& bytes)
{
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(Bytes& out, const char (&type)[5], const Bytes& data)
{
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out, typeStart));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes zlibStored(const Bytes& raw)
{
    constexpr std::size_t blockLimit = 0xffff;
    Bytes out{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(blockLimit, raw.size() - at);
        put8(out, at + length == raw.size() ? 1u : 0u);   // BFINAL, BTYPE 00
        put16(out, static_cast<unsigned>(length));
        put16(out, static_cast<unsigned>(~length & 0xffffu));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    putBig32(out, adler32(raw));
    return out;
}

Bytes pngFile(const Picture& picture, int size)
{
    const int factor = size / picture.width;
    if (picture.width != picture.height || factor < 1 || factor * picture.width != size)
        fail("--png " + std::to_string(size), std::to_string(size) + " is not a whole multiple of the " +
                          std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                          " picture's size");
    const auto transparentIndex = static_cast<std::uint8_t>(picture.palette.size());

    Bytes header;
    putBig32(header, static_cast<std::uint32_t>(size));
    putBig32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 3, 0, 0, 0});   // 8-bit palette indexes, no interlace
    Bytes palette;
    Bytes alpha;
    for (const Rgb& c : picture.palette) {
        palette.insert(palette.end(), {c.r, c.g, c.b});
        alpha.push_back(0xff);
    }
    palette.insert(palette.end(), {0, 0, 0});
    alpha.push_back(0);

    Bytes raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);   // filter: none
        for (int x = 0; x < size; ++x) {
            const std::size_t i = static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(picture.width) +
                                  static_cast<std::size_t>(x / factor);
            raw.push_back(picture.transparent[i] ? transparentIndex : static_cast<std::uint8_t>(picture.index[i]));
        }
    }

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(out, "IHDR", header);
    putChunk(out, "PLTE", palette);
    putChunk(out, "tRNS", alpha);
    putChunk(out, "IDAT", zlibStored(raw));
    putChunk(out, "IEND", {});
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        fail(path, "cannot create");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        fail(path, "cannot write");
}

} // namespace

int usage()
{
    std::cerr << "usage: make-icon OUTPUT.ico INPUT...\n"
                 "   or: make-icon --png SIZE OUTPUT.png INPUT\n";
    return 2;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--png") {
        const auto size = argc == 5 ? parseInt(argv[2]) : std::nullopt;
        if (!size || *size < 1 || *size > 256)
            return usage();
        try {
            writeFile(argv[3], pngFile(readPicture(argv[4]), *size));
        } catch (const std::exception& e) {
            std::cerr << "make-icon: " << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    if (argc < 3)
        return usage();
    if (argc - 2 > 0xffff) {
        std::cerr << "make-icon: too many images\n";
        return 2;
    }
    try {
        std::vector<Picture> pictures;
        for (int i = 2; i < argc; ++i)
            pictures.push_back(readPicture(argv[i]));
        writeFile(argv[1], iconFile(pictures));
    } catch (const std::exception& e) {
        std::cerr << "make-icon: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
