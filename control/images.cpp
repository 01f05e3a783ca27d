/*
 * Draws the control's eighth-note picture in code and turns pictures into bitmap resources.
 * DrawNote lays the design out on a 48-unit grid, scales it to the requested size and paints
 * through put() into a top-down RGB buffer. ToDib then writes the 40-byte info header, followed by
 * the rows in the bottom-up, blue-green-red, four-byte-padded order of the bitmap format.
 */
#include "control/images.h"

#include <algorithm>
#include <cmath>

namespace tunebrix::images {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{32, 96, 192};

// Pixels outside the picture are dropped, so shapes scaled past the edge need no clipping of their
// own.
void put(Picture& p, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    const std::size_t i = 3 * static_cast<std::size_t>(y * p.width + x);
    p.rgb[i] = c.r;
    p.rgb[i + 1] = c.g;
    p.rgb[i + 2] = c.b;
}

// A rounded blue tile with a white eighth note, scaled to the picture: the
// note's head is an ellipse, its stem a bar, its flag a slanted stroke.
Picture DrawNote(int width, int height) {
    Picture p{width, height,
              std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width * height), 255)};
    const double sx = width / 48.0;
    const double sy = height / 48.0;
    const double radius = 8.0 * std::min(sx, sy);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // dx and dy measure how far the pixel lies outside the inner rectangle formed by the
            // corner circles' centres; inside it both are 0. For 48 x 48 the radius is 8. Pixel
            // (0, 0) gives 8 and 8, and 128 > 64, so it keeps the white fill. Pixel (4, 4) gives 4
            // and 4, and 32 <= 64, so it turns blue.
            const double dx = std::max({radius - x, 0.0, x - (width - 1 - radius)});
            const double dy = std::max({radius - y, 0.0, y - (height - 1 - radius)});
            if (dx * dx + dy * dy <= radius * radius) put(p, x, y, kBlue);
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // u and v map the pixel back onto the 48-unit design grid. The head is an ellipse
            // centred at (19, 33) with radii 7 and 5. The stem spans v from 10 to 33. The flag is
            // a band 2.2 units either side of the line u = 26 + 0.7 (v - 10).
            const double u = x / sx;
            const double v = y / sy;
            const double hx = (u - 19.0) / 7.0;
            const double hy = (v - 33.0) / 5.0;
            const bool head = hx * hx + hy * hy <= 1.0;
            const bool stem = u >= 23.5 && u <= 26.5 && v >= 10.0 && v <= 33.0;
            const bool flag =
                v >= 10.0 && v <= 24.0 && std::abs((u - 26.0) - (v - 10.0) * 0.7) <= 2.2;
            if (head || stem || flag) put(p, x, y, kWhite);
        }
    }
    return p;
}

void append_le(std::vector<std::byte>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
}

}  // namespace

Picture Face() {
    return DrawNote(48, 48);
}
Picture Toolbox() {
    return DrawNote(16, 15);
}

std::vector<std::byte> ToDib(const Picture& picture) {
    // Rows round up to a multiple of four bytes: 15 pixels take 45 bytes, padded to 48.
    const int row_bytes = (picture.width * 3 + 3) & ~3;
    std::vector<std::byte> dib;
    append_le(dib, 40, 4);  // header size
    append_le(dib, static_cast<std::uint32_t>(picture.width), 4);
    // A positive height marks the rows as stored bottom row first, which is the order the loop
    // below writes.
    append_le(dib, static_cast<std::uint32_t>(picture.height), 4);
    append_le(dib, 1, 2);   // planes
    append_le(dib, 24, 2);  // bits per pixel
    append_le(dib, 0, 4);   // no compression
    append_le(dib, static_cast<std::uint32_t>(row_bytes * picture.height), 4);
    append_le(dib, 3780, 4);  // 96 dots per inch, in pixels per metre
    append_le(dib, 3780, 4);
    // Colours used and colours important are both 0, since a 24-bit bitmap has no palette.
    append_le(dib, 0, 4);
    append_le(dib, 0, 4);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t i = 3 * static_cast<std::size_t>(y * picture.width + x);
            dib.push_back(static_cast<std::byte>(picture.rgb[i + 2]));  // blue, green, red
            dib.push_back(static_cast<std::byte>(picture.rgb[i + 1]));
            dib.push_back(static_cast<std::byte>(picture.rgb[i]));
        }
        for (int pad = picture.width * 3; pad < row_bytes; ++pad) dib.push_back(std::byte{0});
    }
    return dib;
}

}  // namespace tunebrix::images
