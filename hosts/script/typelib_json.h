// The type library as the script host's "typelib" answer.
#pragma once

#include "platform/container/variant_json.h"

namespace tunebrix::script {

Json typelib_json();

}  // namespace tunebrix::script
