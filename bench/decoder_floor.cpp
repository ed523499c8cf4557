// The decoding alone, as the import asks the libraries for it, with nothing done to the rows:
// the floor that an import of the same file is measured against. PNG through libpng (palette
// and low depths expanded, interlaced passes row by row), GIF through giflib (the first
// frame's rows), an uncompressed BMP of 24 or 32 bits as a decoding library would give it: its
// rows as RGB samples, in the order they are stored; any other file is read and its bytes
// summed once.
// Usage: decoder_floor FILE
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

struct Input {
    const std::vector<unsigned char>* data;
    std::size_t pos = 0;
};

void readPng(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    const std::size_t n = std::min(length, in->data->size() - in->pos);
    std::memcpy(out, in->data->data() + in->pos, n);
    in->pos += n;
    if (n < length) {
        png_error(png, "short file");
    }
}

int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* in = static_cast<Input*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(length), in->data->size() - in->pos);
    std::memcpy(out, in->data->data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

unsigned png(const std::vector<unsigned char>& file) {
    Input in{&file};
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return 0;
    }
    png_set_read_fn(p, &in, readPng);
    // As the import asks: the chunks' CRCs guard the data, zlib's checksum is not computed.
    png_set_option(p, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(p, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(p, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    png_set_expand(p);
    png_read_update_info(p, info);
    std::vector<unsigned char> row(png_get_rowbytes(p, info));
    unsigned sum = 0;
    const bool adam7 = interlace == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
        const png_uint_32 rows = adam7 ? PNG_PASS_ROWS(height, pass) : height;
        if (rows == 0 || (adam7 && PNG_PASS_COLS(width, pass) == 0)) {
            continue;
        }
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(p, row.data(), nullptr);
            sum += row[0];
        }
    }
    png_destroy_read_struct(&p, &info, nullptr);
    return sum;
}

unsigned gif(const std::vector<unsigned char>& file) {
    Input in{&file};
    int error = 0;
    GifFileType* g = DGifOpen(&in, readGif, &error);
    if (g == nullptr) {
        return 0;
    }
    unsigned sum = 0;
    GifRecordType type;
    while (DGifGetRecordType(g, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            DGifGetExtension(g, &code, &block);
            while (block != nullptr && DGifGetExtensionNext(g, &block) == GIF_OK) {
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            DGifGetImageDesc(g);
            std::vector<GifPixelType> line(static_cast<std::size_t>(g->Image.Width));
            for (int r = 0; r < g->Image.Height; ++r) {
                DGifGetLine(g, line.data(), g->Image.Width);
                sum += line[0];
            }
            break;
        }
    }
    DGifCloseFile(g, &error);
    return sum;
}

std::uint32_t le(const std::vector<unsigned char>& f, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) {
        v = v << 8 | f[at + static_cast<std::size_t>(k)];
    }
    return v;
}

// An uncompressed BMP of 24 or 32 bits a point, each row turned into RGB samples; 0 with
// `taken` false for any other.
unsigned bmp(const std::vector<unsigned char>& file, bool& taken) {
    taken = false;
    if (file.size() < 54 || le(file, 14, 4) < 40 || le(file, 30, 4) != 0) {
        return 0;
    }
    const std::uint32_t offset = le(file, 10, 4);
    const std::uint32_t width = le(file, 18, 4);
    const auto height = static_cast<std::int32_t>(le(file, 22, 4));
    const std::uint32_t bits = le(file, 28, 2);
    if ((bits != 24 && bits != 32) || width == 0 || width > (1u << 20)) {
        return 0;
    }
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -std::int64_t{height} : height);
    const std::size_t bytes = bits / 8;
    const std::size_t stride = (std::size_t{width} * bits + 31) / 32 * 4;
    std::vector<unsigned char> row(std::size_t{3} * width);
    unsigned sum = 0;
    for (std::size_t r = 0; r < rows && offset + (r + 1) * stride <= file.size(); ++r) {
        const unsigned char* p = file.data() + offset + r * stride;
        for (std::uint32_t x = 0; x < width; ++x, p += bytes) {
            row[3 * x] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
        sum += row[r % row.size()];
    }
    taken = true;
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: decoder_floor FILE\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary | std::ios::ate);
    std::vector<unsigned char> file(static_cast<std::size_t>(f.tellg()));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    unsigned sum = 0;
    if (file.size() >= 8 && std::memcmp(file.data(), "\x89PNG", 4) == 0) {
        sum = png(file);
    } else if (file.size() >= 6 && std::memcmp(file.data(), "GIF", 3) == 0) {
        sum = gif(file);
    } else {
        bool taken = false;
        if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
            sum = bmp(file, taken);
        }
        for (std::size_t n = 0; !taken && n < file.size(); ++n) {
            sum += file[n];
        }
    }
    std::printf("%u\n", sum);
    return 0;
}
