// The control's pictures, drawn in code: the 48 x 48 face and the 16 x 15
// toolbox image, 24 bits per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tunebrix::images {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a pixel
};

Picture Face();     // 48 x 48
Picture Toolbox();  // 16 x 15

// A picture as a device-independent bitmap resource: the 40-byte info header
// and the pixel rows, bottom row first, each padded to four bytes.
std::vector<std::byte> ToDib(const Picture& picture);

inline std::vector<std::byte> ToolboxBitmap() {
    return ToDib(Toolbox());
}

}  // namespace tunebrix::images
