// The control's pictures as Qt images.
#pragma once

#include <QImage>

#include "control/images.h"

namespace tunebrix::qt {

QImage ToQImage(const images::Picture& picture);

}  // namespace tunebrix::qt
