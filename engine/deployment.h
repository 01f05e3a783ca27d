// Where the engine library lives and how an image of it gets there: the
// system directory, the library's file in it, and the write of an image into
// it when creation finds none there. Each failure is noted for the hosts
// (NoteEngineLoadProblem) before it is thrown, so that a host can say why.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace tunebrix {

// The system directory as ANSI text. Throws when there is none or its name
// does not fit the buffer the control holds it in.
std::string EngineSystemDirectory();

// The host path of the engine library in `system_directory`; throws when the
// name maps to no host file.
std::string EngineHostPath(const std::string& system_directory);

// Writes `image` as the engine library into the system directory, which
// becomes the working directory. Throws when a step fails.
void DeployEngineImage(std::span<const std::byte> image);

}  // namespace tunebrix
