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
// Each .ico image is stored uncompressed: BITMAPINFOHEADER (height doubled), the palette
// of 2 or 16 entries, the colour bitmap bottom-up, then the 1-bit mask bottom-up; every
// row padded to 4 bytes. Qt writes no such 2- or 16-colour images, so they are made here.
// A 256-pixel image is a PNG, as Windows stores that size, of the same form as --png's:
// read as a bitmap, Qt would apply its mask with a painter whose threads a forked
// process has not.
// A PNG is Qt's: an 8-bit indexed image of the palette and one fully transparent entry of
// its own after it. The output depends only on the inputs.
//
// A fault in the arguments or an input ends the program: one line on standard error, then
// exit status 2 for the arguments, 1 for the rest.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::string>;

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

// What each palette character stands for while a picture is read: a palette index, or
// one of these.
constexpr int Undeclared = -1;
constexpr int TransparentPixel = -2;
using Meanings = std::array<int, 256>;

constexpr int LargestSide = 256;

[[noreturn]] static void Fail(const std::string& where, const std::string& message)
{
    std::fprintf(stderr, "make-icon: %s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

[[noreturn]] static void FailOnArguments(const char* message)
{
    std::fputs(message, stderr);
    std::exit(2);
}

[[noreturn]] static void Usage()
{
    FailOnArguments("usage: make-icon OUTPUT.ico INPUT...\n"
                    "   or: make-icon --png SIZE OUTPUT.png INPUT\n");
}

static std::string Place(const std::string& path, int line)
{
    return path + ":" + std::to_string(line);
}

static std::optional<int> WholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

static std::optional<Rgb> HexColour(std::string_view text)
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

static Words SplitWords(const std::string& line)
{
    std::istringstream in(line);
    Words result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

static bool IsIgnorable(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

static std::string Quoted(char c)
{
    return std::string("'") + c + "'";
}

// One line, without the carriage return of a file written on Windows; counts the lines.
static bool NextLine(std::ifstream& in, std::string& text, int& line)
{
    if (!std::getline(in, text))
        return false;
    ++line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return true;
}

// The header's lines, one procedure per keyword.

static void ReadSize(Picture& picture, Meanings&, const Words& w, const std::string& here)
{
    if (picture.width != 0)
        Fail(here, "size given twice");
    if (w.size() != 3)
        Fail(here, "expected \"size WIDTH HEIGHT\"");
    const auto width = WholeNumber(w[1]);
    const auto height = WholeNumber(w[2]);
    if (!width || !height || *width < 1 || *width > LargestSide || *height < 1 || *height > LargestSide)
        Fail(here, "width and height must be whole numbers from 1 to 256");
    picture.width = *width;
    picture.height = *height;
}

static void ReadDepth(Picture& picture, Meanings&, const Words& w, const std::string& here)
{
    if (picture.depth != 0)
        Fail(here, "depth given twice");
    const auto depth = w.size() == 2 ? WholeNumber(w[1]) : std::nullopt;
    if (!depth || (*depth != 1 && *depth != 4))
        Fail(here, "expected \"depth 1\" or \"depth 4\"");
    picture.depth = *depth;
}

static void ReadColour(Picture& picture, Meanings& meanings, const Words& w, const std::string& here)
{
    if (w.size() != 3 || w[1].size() != 1)
        Fail(here, "expected \"colour C RRGGBB\" or \"colour C none\"");
    const char c = w[1][0];
    if (c == '#' || c < '!' || c > '~')
        Fail(here, "palette character must be printable ASCII other than '#'");
    int& meaning = meanings[static_cast<unsigned char>(c)];
    if (meaning != Undeclared)
        Fail(here, "palette character " + Quoted(c) + " declared twice");
    if (w[2] == "none") {
        meaning = TransparentPixel;
        return;
    }
    const auto rgb = HexColour(w[2]);
    if (!rgb)
        Fail(here, "colour \"" + w[2] + "\" is not six hex digits or \"none\"");
    meaning = static_cast<int>(picture.palette.size());
    picture.palette.push_back(*rgb);
}

struct HeaderKeyword {
    const char* word;
    void (*read)(Picture&, Meanings&, const Words&, const std::string& here);
};

constexpr HeaderKeyword headerKeywords[] = {
    {"size", ReadSize},
    {"depth", ReadDepth},
    {"colour", ReadColour},
};

static const HeaderKeyword* FindKeyword(const std::string& word)
{
    for (const HeaderKeyword& keyword : headerKeywords)
        if (word == keyword.word)
            return &keyword;
    return nullptr;
}

// Everything up to "pixels", which must have given the size, the depth and no more
// colours than the depth holds.
static void ReadHeader(std::ifstream& in, const std::string& path, int& line, Picture& picture,
                       Meanings& meanings)
{
    std::string text;
    bool pixels = false;
    while (!pixels && NextLine(in, text, line)) {
        if (IsIgnorable(text))
            continue;
        const Words w = SplitWords(text);
        if (const HeaderKeyword* keyword = FindKeyword(w[0]))
            keyword->read(picture, meanings, w, Place(path, line));
        else if (w[0] == "pixels" && w.size() == 1)
            pixels = true;
        else
            Fail(Place(path, line), "unknown line \"" + text + "\"");
    }
    const std::string here = Place(path, line);
    if (!pixels)
        Fail(here, "no \"pixels\" line");
    if (picture.width == 0)
        Fail(here, "no \"size\" line before \"pixels\"");
    if (picture.depth == 0)
        Fail(here, "no \"depth\" line before \"pixels\"");
    const std::size_t room = std::size_t{1} << picture.depth;
    if (picture.palette.size() > room)
        Fail(here, std::to_string(picture.palette.size()) + " colours declared, depth " +
                       std::to_string(picture.depth) + " allows at most " + std::to_string(room));
}

// Exactly `height` rows of `width` declared characters; after them, only comments.
static void ReadRows(std::ifstream& in, const std::string& path, int& line, Picture& picture,
                     const Meanings& meanings)
{
    std::string text;
    for (int row = 0; row < picture.height; ++row) {
        if (!NextLine(in, text, line))
            Fail(Place(path, line), "expected " + std::to_string(picture.height) + " rows, found " +
                                        std::to_string(row));
        if (text.size() != static_cast<std::size_t>(picture.width))
            Fail(Place(path, line), "row is " + std::to_string(text.size()) + " characters wide, expected " +
                                        std::to_string(picture.width));
        for (std::size_t x = 0; x < text.size(); ++x) {
            const int meaning = meanings[static_cast<unsigned char>(text[x])];
            if (meaning == Undeclared)
                Fail(Place(path, line), "unknown palette character " + Quoted(text[x]) + " in column " +
                                            std::to_string(x + 1));
            picture.index.push_back(meaning == TransparentPixel ? 0 : meaning);
            picture.transparent.push_back(meaning == TransparentPixel);
        }
    }
    while (NextLine(in, text, line))
        if (!IsIgnorable(text))
            Fail(Place(path, line), "more than " + std::to_string(picture.height) + " rows");
}

// Transparent pixels take the first black entry, added if missing.
static void BlackUnderTransparentPixels(const std::string& path, Picture& picture)
{
    bool anyTransparent = false;
    for (const bool t : picture.transparent)
        anyTransparent = anyTransparent || t;
    if (!anyTransparent)
        return;
    std::size_t black = 0;
    while (black < picture.palette.size() && !(picture.palette[black] == Rgb{}))
        ++black;
    if (black == picture.palette.size()) {
        const std::size_t room = std::size_t{1} << picture.depth;
        if (black == room)
            Fail(path, "transparent pixels need a black palette entry, and all " + std::to_string(room) +
                           " colours of depth " + std::to_string(picture.depth) + " are taken");
        picture.palette.push_back(Rgb{});
    }
    for (std::size_t i = 0; i < picture.index.size(); ++i)
        if (picture.transparent[i])
            picture.index[i] = static_cast<int>(black);
}

static Picture ReadPicture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(path, "cannot open");
    Picture picture;
    Meanings meanings;
    meanings.fill(Undeclared);
    int line = 0;
    ReadHeader(in, path, line, picture, meanings);
    ReadRows(in, path, line, picture, meanings);
    BlackUnderTransparentPixels(path, picture);
    return picture;
}

static void Put8(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xffu));
}

static void Put16(Bytes& out, unsigned value)
{
    Put8(out, value);
    Put8(out, value >> 8);
}

static void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xffffu);
    Put16(out, value >> 16);
}

static std::size_t RowBytes(int width, int bits)
{
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

// Packs one bitmap bottom-up, most significant bits first, rows padded to 4 bytes.
template <typename Value>
static void PutBitmap(Bytes& out, const Picture& picture, int bits, Value value)
{
    const std::size_t rowBytes = RowBytes(picture.width, bits);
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

static Bytes IcoImage(const Picture& picture)
{
    const std::size_t colourSize = RowBytes(picture.width, picture.depth) * static_cast<std::size_t>(picture.height);
    const std::size_t maskSize = RowBytes(picture.width, 1) * static_cast<std::size_t>(picture.height);
    Bytes out;
    Put32(out, 40);                                                // biSize
    Put32(out, static_cast<std::uint32_t>(picture.width));         // biWidth
    Put32(out, static_cast<std::uint32_t>(2 * picture.height));    // biHeight: colour + mask
    Put16(out, 1);                                                 // biPlanes
    Put16(out, static_cast<unsigned>(picture.depth));              // biBitCount
    Put32(out, 0);                                                 // biCompression: none
    Put32(out, static_cast<std::uint32_t>(colourSize + maskSize)); // biSizeImage
    Put32(out, 0);                                                 // biXPelsPerMeter
    Put32(out, 0);                                                 // biYPelsPerMeter
    Put32(out, 0);                                                 // biClrUsed: all
    Put32(out, 0);                                                 // biClrImportant: all
    const std::size_t entries = std::size_t{1} << picture.depth;
    for (std::size_t i = 0; i < entries; ++i) {
        const Rgb c = i < picture.palette.size() ? picture.palette[i] : Rgb{};
        Put8(out, c.b);
        Put8(out, c.g);
        Put8(out, c.r);
        Put8(out, 0);
    }
    PutBitmap(out, picture, picture.depth,
              [&](std::size_t i) { return static_cast<unsigned>(picture.index[i]); });
    PutBitmap(out, picture, 1, [&](std::size_t i) { return picture.transparent[i] ? 1u : 0u; });
    return out;
}

static Bytes PngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        Fail("PNG image", "cannot encode");
    return Bytes(png.begin(), png.end());
}

static QImage ScaledImage(const Picture& picture, int size);

static Bytes IcoFile(const std::vector<Picture>& pictures)
{
    std::vector<Bytes> images;
    for (const Picture& picture : pictures)
        images.push_back(picture.width == LargestSide ? PngBytes(ScaledImage(picture, LargestSide))
                                                      : IcoImage(picture));

    Bytes out;
    Put16(out, 0);                                        // idReserved
    Put16(out, 1);                                        // idType: icon
    Put16(out, static_cast<unsigned>(pictures.size()));   // idCount
    std::size_t offset = 6 + 16 * pictures.size();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        Put8(out, p.width == LargestSide ? 0u : static_cast<unsigned>(p.width));    // bWidth
        Put8(out, p.height == LargestSide ? 0u : static_cast<unsigned>(p.height));  // bHeight
        Put8(out, 1u << p.depth);                                                   // bColorCount
        Put8(out, 0);                                                               // bReserved
        Put16(out, 1);                                                              // wPlanes
        Put16(out, static_cast<unsigned>(p.depth));                                 // wBitCount
        Put32(out, static_cast<std::uint32_t>(images[i].size()));                   // dwBytesInRes
        Put32(out, static_cast<std::uint32_t>(offset));                             // dwImageOffset
        offset += images[i].size();
    }
    for (const Bytes& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

static void WriteIco(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        Fail(path, "cannot create");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        Fail(path, "cannot write");
}

// The picture, each pixel repeated `size / width` times across and down.
static QImage ScaledImage(const Picture& picture, int size)
{
    const int factor = size / picture.width;
    if (picture.width != picture.height || factor < 1 || factor * picture.width != size)
        Fail("--png " + std::to_string(size), std::to_string(size) + " is not a whole multiple of the " +
                                                  std::to_string(picture.width) + " x " +
                                                  std::to_string(picture.height) + " picture's size");
    const int transparentIndex = static_cast<int>(picture.palette.size());
    QList<QRgb> colours;
    for (const Rgb& c : picture.palette)
        colours.append(qRgb(c.r, c.g, c.b));
    colours.append(qRgba(0, 0, 0, 0));

    QImage image(size, size, QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t i = static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(picture.width) +
                                  static_cast<std::size_t>(x / factor);
            image.setPixel(x, y, picture.transparent[i] ? transparentIndex : picture.index[i]);
        }
    return image;
}

static void WritePng(const std::string& path, const QImage& image)
{
    if (!image.save(QString::fromStdString(path), "PNG"))
        Fail(path, "cannot write");
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--png") {
        const auto size = argc == 5 ? WholeNumber(argv[2]) : std::nullopt;
        if (!size || *size < 1 || *size > LargestSide)
            Usage();
        WritePng(argv[3], ScaledImage(ReadPicture(argv[4]), *size));
        return 0;
    }
    if (argc < 3)
        Usage();
    if (argc - 2 > 0xffff)
        FailOnArguments("make-icon: too many images\n");
    std::vector<Picture> pictures;
    for (int i = 2; i < argc; ++i)
        pictures.push_back(ReadPicture(argv[i]));
    WriteIco(argv[1], IcoFile(pictures));
    return 0;
}
