#include "platform/container/qt/face_image.h"

namespace tunebrix::qt {

QImage ToQImage(const images::Picture& picture) {
    // The picture's rows are packed, 3 bytes a pixel: copy row by row into
    // Qt's 4-byte aligned lines.
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.rgb.data() + row_bytes * y, row_bytes, image.scanLine(y));
    return image;
}

}  // namespace tunebrix::qt
