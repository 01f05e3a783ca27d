// What went wrong, in words a user can act on, beside the control's code and
// text: looked up from the file system after a call has failed. Each answers
// "" when it finds nothing wrong.
#pragma once

#include <string>

namespace tunebrix::cli {

// Each first names a name the ANSI code page cannot carry. Why an MP3 file
// did not open is hosts::ReadProblem (hosts/reasons), which every host shares.
// Why a WAV file cannot be written there.
std::string write_problem(const std::string& path);
// Why a play could not write its WAV file, from the control's LastEndError
// (an errno value or the engine's same-file code); "" for 0.
std::string output_problem(int end_error, const std::string& wav_path);
// Why a tag could not be written into a file.
std::string tag_problem(const std::string& path);

}  // namespace tunebrix::cli
