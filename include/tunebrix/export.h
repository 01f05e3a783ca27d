// What the library exports: everything else it holds is hidden.
#pragma once

#define TUNEBRIX_API __attribute__((visibility("default")))
