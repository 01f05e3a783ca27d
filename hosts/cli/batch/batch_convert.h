// tunebrix convert FILE... --into DIR [-j N]: many conversions at once, each
// on a worker thread with a control of its own.
#pragma once

namespace tunebrix::cli {

// Whether convert's arguments ask for a batch (they hold --into).
bool asks_for_batch(int argc, char** argv);

// The batch form of convert; arguments as convert_command takes them.
int batch_convert_command(int argc, char** argv);

}  // namespace tunebrix::cli
