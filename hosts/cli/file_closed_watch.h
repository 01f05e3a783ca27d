// Tells when the writer of a file closes it. The engine closes a WAV file as
// soon as its last sample and its sizes are written, before the control's
// next status poll reports the end of the play; the command can end then.
#pragma once

#include <string>

#include "platform/kernel/unique_fd.h"

namespace tunebrix::cli {

class FileClosedWatch {
  public:
    // Watches `path` from now on when it names a regular file (a device such
    // as /dev/null is closed by everyone); otherwise, or when the system
    // refuses a watch, watches nothing and never reports a close.
    explicit FileClosedWatch(const std::string& path);

    // Readable when a close may have come, for the message loop to wake on;
    // -1 when nothing is watched.
    int fd() const { return fd_.get(); }
    // Takes in what has come without waiting; true from the first close of the
    // file by anyone who opened it for writing on. A close after reading only
    // does not count.
    bool Closed();

  private:
    kernel::UniqueFd fd_;
    bool closed_ = false;
};

}  // namespace tunebrix::cli
