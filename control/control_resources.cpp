/*
 * Serves the control's resource table. Each entry has a type, a name, a language and a function
 * that produces the bytes when asked. The engine image is the range between two external symbols;
 * the bitmap and the type library text are each built once on first request.
 */
#include "control/control_resources.h"

#include <string>

#include "control/images.h"
#include "control/type_library_text.h"

extern "C" const char tunebrix_engine_image_begin[];
extern "C" const char tunebrix_engine_image_end[];

namespace tunebrix {

namespace {

std::span<const std::byte> engine_image() {
    // The span's length is end minus begin.
    return std::as_bytes(std::span(tunebrix_engine_image_begin, tunebrix_engine_image_end));
}

std::span<const std::byte> toolbox_bitmap() {
    // Built on the first call and kept in a static, so the returned span stays valid.
    static const std::vector<std::byte> bitmap = images::ToolboxBitmap();
    return bitmap;
}

std::span<const std::byte> type_library() {
    static const std::string text = typelib::IdlText();
    return std::as_bytes(std::span(text.data(), text.size()));
}

constexpr std::uint16_t kEnglishUnitedStates = 1033;

constexpr kernel::ResourceEntry kResources[] = {
    {"Bytes", "MP3Bytes", kEnglishUnitedStates, engine_image},
    {"BITMAP", "30000", kEnglishUnitedStates, toolbox_bitmap},
    {"TYPELIB", "1", kEnglishUnitedStates, type_library},
};

}  // namespace

std::span<const kernel::ResourceEntry> ControlResources() {
    return kResources;
}

}  // namespace tunebrix
