// A PNG file read with libpng as 8-bit RGB pixels, and the checks the tests make of them.
#pragma once
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct RgbPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // row by row, three bytes a pixel
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// False when the bytes are not a PNG libpng can read.
inline bool read_png(const std::string& bytes, RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// What is drawn in a part of a picture: dark pixels (lines and text) and coloured ones (data).
struct Ink {
    size_t dark = 0, coloured = 0;
};
inline Ink ink(const RgbPicture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    Ink n;
    for (uint32_t y = y0; y < y1 && y < p.height; ++y)
        for (uint32_t x = x0; x < x1 && x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
            if (hi < 100) ++n.dark;
            if (hi - lo > 80) ++n.coloured;
        }
    return n;
}
