// Part of the public headers (include/tunebrix); kept here for the code that
// includes it by its old place.
#pragma once

#include "tunebrix/automation_error.h"
