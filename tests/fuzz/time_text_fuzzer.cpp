// The "hh:nn:ss" text of dates both ways, and the millisecond conversions the
// control shows lengths and positions with.
//
// Input: the whole of it is tried as time text; its first eight bytes are also
// a date (a double) and its first four a count of milliseconds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/automation/date_time.h"
#include "tests/fuzz/fuzz_support.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::fuzz {
namespace {

bool is_time_text(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    for (const std::size_t i : {0, 1, 3, 4, 6, 7}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return text.compare(0, 2, "24") < 0 && text[3] < '6' && text[6] < '6';
}

// Any date shows as a valid time of day, which reads back as the same text.
void check_date(Date date) {
    const std::string text = format_time_of_day(date);
    FUZZ_CHECK(is_time_text(text));
    const std::optional<Date> parsed = parse_time_of_day(text);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(format_time_of_day(*parsed) == text);
    const std::int32_t ms = milliseconds_of_time_text(date);
    FUZZ_CHECK(ms >= 0 && ms < 86400000 && ms % 1000 == 0);
    FUZZ_CHECK(time_of_day_from_milliseconds(ms) == *parsed);
}

}  // namespace
}  // namespace tunebrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tunebrix;
    using namespace tunebrix::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<Date> parsed = parse_time_of_day(text)) {
        FUZZ_CHECK(parsed->days >= 0.0 && parsed->days < 1.0);
        check_date(*parsed);
    }

    if (size >= sizeof(double)) {
        double days = 0;
        std::memcpy(&days, data, sizeof days);
        if (std::isfinite(days)) {
            check_date(Date{days});
            try {
                const Date moved =
                    add_seconds(Date{days}, static_cast<std::int8_t>(data[size - 1]));
                FUZZ_CHECK(moved.days >= kFirstDate && moved.days <= kLastDate + 1.0);
            } catch (const AutomationError&) {
                // Past either end of the calendar.
            }
        }
    }

    if (size >= sizeof(std::int32_t)) {
        std::int32_t ms = 0;
        std::memcpy(&ms, data, sizeof ms);
        const Date date = time_of_day_from_milliseconds(ms);
        FUZZ_CHECK(date.days >= 0.0 && date.days < 1.0);
        // The whole second nearest to ms, within the day.
        const std::int64_t second = std::llround(std::nearbyint(ms / 1000.0));
        const std::int64_t of_day = ((second % 86400) + 86400) % 86400;
        FUZZ_CHECK(milliseconds_of_time_text(date) == of_day * 1000);
    }
    return 0;
}
