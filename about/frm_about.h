// frmAbout: the about box's form, with the product name, the version line
// and an OK button, and its load and click handlers.
#pragma once

#include <string>

#include "control/file_version.h"
#include "platform/forms/form.h"

namespace tunebrix::about {

// "Version   " then major "." minor ".0" revision; the build number is not shown.
std::string VersionLine(const FileVersion& version);

forms::Form FrmAbout(const FileVersion& version = kFileVersion);

}  // namespace tunebrix::about
