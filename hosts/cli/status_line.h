// One line of standard error that redraws itself in place, for the live
// status of play, convert's progress bar and find's spinner. Drawn only when
// standard error is a terminal; elsewhere it stays silent, so that logs get
// the final lines alone.
#pragma once

#include <cstdint>
#include <string>

namespace tunebrix::cli {

// "[#########-----------]" with `width` cells filled by `percent` (0 to 100,
// clamped).
std::string progress_bar(std::int32_t percent, int width);
// The spinner's frame for a step count.
std::string_view spinner_frame(std::int64_t step);

class StatusLine {
  public:
    StatusLine();
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool live() const { return live_; }
    // Replaces the line's text.
    void show(const std::string& text);
    // Wipes the line, so that ordinary output can follow.
    void clear();

  private:
    bool live_;
    bool shown_ = false;
};

}  // namespace tunebrix::cli
