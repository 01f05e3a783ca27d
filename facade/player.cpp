#include "tunebrix/player.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "control/dispatch.h"
#include "engine/engine_enums.h"
#include "engine/engine_library.h"
#include "facade/end_of_play_rule.h"
#include "facade/headless_site.h"
#include "facade/reasons/end_problem.h"
#include "facade/reasons/read_problem.h"
#include "facade/site.h"
#include "mixer/wave_volume.h"
#include "platform/kernel/host_path.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {

static_assert(static_cast<int>(PlayMode::no_engine) == kNoPlayer &&
              static_cast<int>(PlayMode::no_file) == kNoFile &&
              static_cast<int>(PlayMode::stopped) == kFileOpen &&
              static_cast<int>(PlayMode::ended) == kEnded &&
              static_cast<int>(PlayMode::playing) == kPlaying &&
              static_cast<int>(PlayMode::paused) == kPaused);

std::int32_t ToInt32(std::chrono::milliseconds ms) {
    const auto limit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(
        std::clamp<std::chrono::milliseconds::rep>(ms.count(), 0, limit));
}

// A tag field as the control gives it: the text up to its padding (NUL bytes
// or trailing blanks); the control's word for a field the file lacks is no
// text at all.
std::string TagText(const WideString& field) {
    WideString text = field.substr(0, field.find(u'\0'));
    while (!text.empty() && text.back() == u' ') text.pop_back();
    if (text == u"No information") return {};
    return narrow_utf8(text);
}

constexpr std::int32_t kInvalidFile = 22001;
constexpr std::int32_t kCannotPlay = 22003;
constexpr std::int32_t kCloseFailed = 22006;
constexpr std::int32_t kCreationFailed = 22007;
constexpr std::int32_t kCannotCreateEngine = 22009;
constexpr std::int32_t kPathNotFound = 76;

dispatch::InvokeKind ToInvokeKind(CallKind kind) {
    switch (kind) {
        case CallKind::property_get:
            return dispatch::InvokeKind::PropertyGet;
        case CallKind::property_put:
            return dispatch::InvokeKind::PropertyPut;
        case CallKind::method:
            break;
    }
    return dispatch::InvokeKind::Method;
}

// Sends the control's reports to `target` for as long as it lives.
class ReportsTo {
  public:
    ReportsTo(std::vector<Error>*& slot, std::vector<Error>* target)
        : slot_(slot), outer_(std::exchange(slot, target)) {}
    ~ReportsTo() { slot_ = outer_; }
    ReportsTo(const ReportsTo&) = delete;
    ReportsTo& operator=(const ReportsTo&) = delete;

  private:
    std::vector<Error>*& slot_;
    std::vector<Error>* outer_;
};

}  // namespace

// The control's event sink and the player's state. Reports raised inside a
// member call are collected and thrown by that call; reports raised while
// events run go to on_error, or are thrown by the run when it has none.
struct Player::Impl final : PlayerEvents {
    explicit Impl(std::unique_ptr<detail::Site> new_site)
        : base_directory(std::filesystem::current_path()), site(std::move(new_site)) {}

    // ---- PlayerEvents
    void ReturnError(std::int32_t& code, WideString& text) override {
        Error error = Described(code, narrow_utf8(text));
        if (collecting != nullptr) {
            collecting->push_back(std::move(error));
        } else if (on_error) {
            on_error(error);
        } else {
            unhandled.push_back(std::move(error));
        }
    }
    void PlayFinished() override {
        if (end_rule.PlayFinished()) Ended();
    }
    void PlaymodeChanged() override {
        expected_mode.reset();  // the control has looked: its mode holds from now
        just_started = false;
        const std::int16_t mode = site->control().get_MP3GetPlayerMode();
        if (on_mode_changed) on_mode_changed(static_cast<PlayMode>(mode));
        if (!end_rule.PlaymodeChanged(mode)) return;
        // Back to "stopped", so that the next file opens; what the stop
        // reports belongs to no call.
        {
            std::vector<Error> ignored;
            ReportsTo stop_reports(collecting, &ignored);
            site->control().MP3Stop();
        }
        Ended();
    }

    // The control's report with what the player knows of it: why a play
    // failed and the file it concerns, why the engine could not be had.
    Error Described(std::int32_t code, const std::string& text) {
        if (code == kCannotPlay) {
            const std::int32_t end_error = site->LastEndError();
            reasons::Problem problem = reasons::EndProblem(end_error, site->LastEndPosition());
            // A WAV file that cannot be written is the file concerned; for
            // a lost server, the MP3 that played.
            const bool output = problem.kind == ErrorKind::cannot_write_output;
            std::string file = output && !wav_file.empty() ? wav_file : playing_file;
            return Error(code, text, problem.kind, std::move(file), std::move(problem.text));
        }
        if (code == kCreationFailed || code == kCannotCreateEngine) {
            const std::optional<EngineLoadProblem> problem = LastEngineLoadProblem();
            if (!problem) return Error(code, text, ErrorKind::engine_unavailable, {}, {});
            return Error(code, text, ErrorKind::engine_unavailable, problem->file, problem->reason);
        }
        return Error(code, text);
    }

    void Ended() {
        ended = true;
        awaiting_end = false;
        paused = false;
        if (on_play_finished) on_play_finished();
    }

    // Runs `call` on the control; throws the first report it raised, and
    // turns the control's AutomationError into Error.
    template <typename Call>
    auto Guarded(Call&& call) {
        return Collected([&] { return call(site->control()); });
    }

    template <typename Body>
    auto Collected(Body&& body) {
        std::vector<Error> reports;
        ReportsTo to_this_call(collecting, &reports);
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                ThrowFirst(reports);
            } else {
                auto result = body();
                ThrowFirst(reports);
                return result;
            }
        } catch (const AutomationError& error) {
            throw Error(error.number(), error.what());
        }
    }

    // Runs events; the reports raised there that no handler took are thrown
    // after.
    template <typename Body>
    bool Run(Body&& body) {
        ReportsTo to_handler(collecting, nullptr);
        unhandled.clear();
        const bool result = body();
        ThrowFirst(std::exchange(unhandled, {}));
        return result;
    }

    // Runs `call` on the control; its reports belong to no call of the host's.
    template <typename Call>
    void Quietly(Call&& call) {
        std::vector<Error> ignored;
        ReportsTo to_nowhere(collecting, &ignored);
        try {
            call(site->control());
        } catch (const AutomationError&) {
        }
    }

    // What mode() answers until the control next looks at the engine: a
    // transport call changes the engine at once, the control's mode at its
    // next poll.
    void Expect(PlayMode mode) {
        expected_mode = ExpectedMode{mode, site->control().get_MP3GetPlayerMode()};
        just_started = false;
    }

    // Ends a pause the way the control counts pauses (every other MP3Pause
    // resumes), after the play has stopped, so that nothing is heard.
    void ForgetPause() {
        if (!std::exchange(paused, false)) return;
        Quietly([](PlayerInterface& c) { c.MP3Pause(); });
    }

    // Stops what plays or waits paused, before the file changes.
    void StopQuietly() {
        if (!awaiting_end && !paused && !ended) return;
        Quietly([](PlayerInterface& c) { c.MP3Stop(); });
        ForgetPause();
        awaiting_end = false;
    }

    static void ThrowFirst(const std::vector<Error>& reports) {
        if (!reports.empty()) throw reports.front();
    }

    WideString Path(const std::filesystem::path& path) const {
        return widen_utf8((base_directory / path).lexically_normal().string());
    }

    std::filesystem::path base_directory;
    // The MP3 file open (as the host named it, made absolute) and the WAV
    // file plays go to ("" while they go to the sound server).
    std::string playing_file;
    std::string wav_file;
    std::function<void(const Error&)> on_error;
    std::function<void()> on_play_finished;
    std::function<void(const std::filesystem::path&)> on_track_changed;

    // Looks at once when the engine's notice says something happened, and
    // tells of the queued files that started.
    void LookOnNotice() {
        site->PollOnNotice();
        for (const WideString& file : site->TakeStartedFiles()) {
            if (on_track_changed) on_track_changed(std::filesystem::path(narrow_utf8(file)));
        }
    }
    std::function<void(PlayMode)> on_mode_changed;
    std::vector<Error>* collecting = nullptr;
    std::vector<Error> unhandled;
    EndOfPlayRule end_rule;
    // A play was started and has not ended, been stopped or closed.
    bool awaiting_end = false;
    bool ended = false;
    // The play is paused by pause().
    bool paused = false;
    // A file is open: as the control keeps it, a failed open leaves the one
    // before open.
    bool file_open = false;
    // play() started a play the control has not looked at yet.
    bool just_started = false;
    struct ExpectedMode {
        PlayMode mode;
        std::int16_t control_mode;  // the control's mode when it was expected
    };
    std::optional<ExpectedMode> expected_mode;
    // Each channel's last setting and what the control read right after it.
    struct WaveSetting {
        std::int32_t percent;
        std::int32_t reading;
    };
    std::optional<WaveSetting> wave_left, wave_right;
    // The control reads a channel back at about half its setting, and coarser
    // than it sets: the player answers its own setting while the reading
    // still shows it, and a volume changed elsewhere in the setter's scale.
    static std::int32_t WavePercent(const std::optional<WaveSetting>& set, std::int32_t reading) {
        if (set && set->reading == reading) return set->percent;
        return mixer::WaveVolumeSetting(reading);
    }
    // Last: the control goes before the sink it reports to.
    std::unique_ptr<detail::Site> site;
};

Player::Player() : Player(std::make_unique<detail::HeadlessSite>()) {}

Player::Player(std::unique_ptr<detail::Site> site)
    : impl_(std::make_unique<Impl>(std::move(site))) {
    impl_->Collected([&] { impl_->site->Create(*impl_); });
}

Player::~Player() = default;

// ---- files

void Player::open(const std::filesystem::path& file) {
    WideString path = impl_->Path(file);
    impl_->StopQuietly();  // the engine opens no file while one plays
    impl_->expected_mode.reset();
    const std::string host_path = (impl_->base_directory / file).lexically_normal().string();
    try {
        impl_->Guarded([&](PlayerInterface& c) { c.MP3Open(path); });
    } catch (const Error& error) {
        if (error.code() != kInvalidFile) throw;
        reasons::Problem problem = reasons::ReadProblem(host_path);
        throw Error(error.code(), error.what(), problem.kind, host_path, std::move(problem.text));
    }
    impl_->playing_file = host_path;
    impl_->file_open = true;
    impl_->Expect(PlayMode::stopped);
}

bool Player::queue(const std::filesystem::path& file) {
    if (!impl_->file_open) return false;
    return impl_->site->QueueFile(impl_->Path(file));
}

void Player::close() {
    impl_->StopQuietly();
    impl_->expected_mode.reset();
    try {
        impl_->Guarded([](PlayerInterface& c) { c.MP3Close(); });
    } catch (const Error& error) {
        // The control's answer when nothing was open: closing then is no fault.
        if (error.code() != kCloseFailed) throw;
    }
    impl_->file_open = false;
    impl_->playing_file.clear();
    impl_->Expect(PlayMode::no_file);
}

// ---- facts

Player::milliseconds Player::length() {
    return milliseconds(impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetLength(); }));
}

std::int32_t Player::frequency() {
    return impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetFrequency(); });
}

std::int32_t Player::bitrate() {
    // The control answers bits per second.
    const std::int32_t bits =
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetBitrate(); });
    return bits > 0 ? (bits + 500) / 1000 : bits;
}

std::int32_t Player::layer() {
    return impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetLayer(); });
}

std::string Player::stereo_mode() {
    return narrow_utf8(impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetStereoMode(); }));
}

bool Player::seekable() {
    return is_true(impl_->Guarded([](PlayerInterface& c) { return c.get_MP3Seekable(); }));
}

// ---- transport

void Player::play() {
    // The poll that saw the last play end left the control at "ended" while
    // the engine went back to "stopped": one look now, so that a play which
    // ends before the next look is still seen to end.
    if (impl_->paused) {
        // The control resumes at its next MP3Pause.
        impl_->Guarded([](PlayerInterface& c) { c.MP3Pause(); });
        impl_->paused = false;
        impl_->Expect(PlayMode::playing);
        return;
    }
    if (!impl_->file_open) return;  // as the control: nothing to play
    if (impl_->ended) impl_->Collected([&] { impl_->site->Poll(); });
    impl_->ended = false;
    impl_->Guarded([](PlayerInterface& c) { c.MP3Play(); });
    impl_->awaiting_end = true;
    impl_->Expect(PlayMode::playing);
    impl_->just_started = true;
}

void Player::pause() {
    if (impl_->paused || !impl_->awaiting_end) return;
    impl_->Guarded([](PlayerInterface& c) { c.MP3Pause(); });
    impl_->paused = true;
    impl_->Expect(PlayMode::paused);
}

void Player::stop() {
    const bool playing = std::exchange(impl_->awaiting_end, false) || impl_->paused;
    if (playing) {
        impl_->Guarded([](PlayerInterface& c) { c.MP3Stop(); });
    } else {
        // A play that has ended, or none: nothing to stop, and no fault.
        impl_->Quietly([](PlayerInterface& c) { c.MP3Stop(); });
    }
    impl_->ForgetPause();
    if (impl_->file_open) impl_->Expect(PlayMode::stopped);
}

void Player::seek(milliseconds position) {
    std::int32_t ms = ToInt32(position);
    impl_->Guarded([&](PlayerInterface& c) { c.MP3Seek(ms); });
}

PlayMode Player::mode() {
    const std::int16_t mode =
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetPlayerMode(); });
    // An expectation holds while the control's mode is the one it was made
    // against; a change made behind the player's back (through control())
    // ends it.
    if (const auto& expected = impl_->expected_mode; expected && expected->control_mode == mode) {
        return expected->mode;
    }
    impl_->expected_mode.reset();
    return static_cast<PlayMode>(mode);
}

Player::milliseconds Player::position() {
    // Until the control first looks at a new play, the play is at its start.
    if (impl_->expected_mode && impl_->expected_mode->mode == PlayMode::playing &&
        impl_->just_started) {
        return range_start();
    }
    return milliseconds(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetCurrentPos(); }));
}

std::int32_t Player::slider_position() {
    return impl_->Guarded([](PlayerInterface& c) { return c.get_MP3GetSliderPosition(); });
}

// ---- range

void Player::set_range(milliseconds from, milliseconds to) {
    impl_->Guarded([&](PlayerInterface& c) {
        c.put_MP3PlayLong(VariantBool::True);
        c.put_MP3PlayStartPosition(ToInt32(from));
        c.put_MP3PlayStopPosition(ToInt32(to));
    });
}

Player::milliseconds Player::range_start() {
    return milliseconds(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3PlayStartPosition(); }));
}

Player::milliseconds Player::range_stop() {
    return milliseconds(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3PlayStopPosition(); }));
}

void Player::set_priority(Priority priority) {
    impl_->Guarded([&](PlayerInterface& c) {
        c.put_MP3SetPlayerPriority(static_cast<std::int32_t>(priority));
    });
}

Priority Player::priority() {
    return static_cast<Priority>(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3SetPlayerPriority(); }));
}

// ---- output

void Player::output_to_sound() {
    impl_->Guarded([](PlayerInterface& c) { c.put_MP3SetOutputDevice(kWaveMapper); });
    impl_->wav_file.clear();
}

void Player::output_to_wav(const std::filesystem::path& wav_file) {
    WideString path = impl_->Path(wav_file);
    impl_->Guarded([&](PlayerInterface& c) {
        c.put_MP3SetOutputDevice(kPcmFile);
        c.put_MP3OutputPath(path);
    });
    impl_->wav_file = (impl_->base_directory / wav_file).lexically_normal().string();
}

// ---- tags

Tag Player::tag() {
    return impl_->Guarded([](PlayerInterface& c) {
        return Tag{TagText(c.get_MP3Title()), TagText(c.get_MP3Interpret()),
                   TagText(c.get_MP3Album()), TagText(c.get_MP3Year()),
                   TagText(c.get_MP3Comment())};
    });
}

bool Player::has_tag() {
    return is_true(impl_->Guarded([](PlayerInterface& c) { return c.get_MP3HasTaggedInfo(); }));
}

void Player::write_tag(const std::filesystem::path& file, const Tag& tag) {
    WideString path = impl_->Path(file);
    WideString title = widen_utf8(tag.title), artist = widen_utf8(tag.artist),
               album = widen_utf8(tag.album), year = widen_utf8(tag.year),
               comment = widen_utf8(tag.comment);
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetTitle(path, title); });
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetInterpret(path, artist); });
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetAlbum(path, album); });
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetYear(path, year); });
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetComment(path, comment); });
}

void Player::delete_tag(const std::filesystem::path& file) {
    WideString path = impl_->Path(file);
    impl_->Guarded([&](PlayerInterface& c) { c.MP3DeleteAllTags(path); });
}

// ---- volumes and level

void Player::set_wave_volume(std::int32_t left, std::int32_t right) {
    // The control clamps to 0..100; keep the values inside its 16 bits first.
    auto to_i16 = [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -1, 101)); };
    std::int16_t l = to_i16(left), r = to_i16(right);
    impl_->Guarded([&](PlayerInterface& c) {
        c.MP3SetWaveVolume(l, r);  // clamps l and r to what was set
        impl_->wave_left = Impl::WaveSetting{l, c.get_MP3GetWaveVolumeLeft()};
        impl_->wave_right = Impl::WaveSetting{r, c.get_MP3GetWaveVolumeRight()};
    });
}

std::int32_t Player::wave_volume_left() {
    return Impl::WavePercent(impl_->wave_left, impl_->Guarded([](PlayerInterface& c) {
        return c.get_MP3GetWaveVolumeLeft();
    }));
}

std::int32_t Player::wave_volume_right() {
    return Impl::WavePercent(impl_->wave_right, impl_->Guarded([](PlayerInterface& c) {
        return c.get_MP3GetWaveVolumeRight();
    }));
}

void Player::set_speaker_volume(std::int32_t volume) {
    impl_->Guarded([&](PlayerInterface& c) { c.MP3SetSpeakerVolume(volume); });
}

std::int32_t Player::speaker_volume() {
    return impl_->Guarded([](PlayerInterface& c) { return c.MP3GetSpeakerVolume(); });
}

bool Player::speaker_volume_available() {
    return is_true(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3IsSpeakerControlAvailable(); }));
}

std::int32_t Player::level() {
    return impl_->Guarded([](PlayerInterface& c) { return c.MP3GetVolume(); });
}

bool Player::level_available() {
    return is_true(
        impl_->Guarded([](PlayerInterface& c) { return c.get_MP3IsPeakmeterAvailable(); }));
}

// ---- search

std::vector<std::filesystem::path> Player::find_files(const std::filesystem::path& directory) {
    const std::filesystem::path absolute = impl_->base_directory / directory;
    std::error_code error;
    if (!std::filesystem::is_directory(absolute, error)) {
        throw Error(kPathNotFound, "Path not found: " + absolute.string());
    }
    WideString start = impl_->Path(directory);
    const CollectionRef found =
        impl_->Guarded([&](PlayerInterface& c) { return c.MP3GetAllFiles(start); });
    std::vector<std::filesystem::path> files;
    if (!found) return files;
    for (const Variant& item : *found) {
        // The control names files in its own form ("\" between the parts).
        const WideString name = item.to_bstr();
        files.emplace_back(kernel::host_path_from_wide(name).value_or(narrow_utf8(name)));
    }
    return files;
}

void Player::cancel_search() {
    impl_->Guarded([](PlayerInterface& c) { c.MP3CancelSearch(); });
}

// ---- events

void Player::on_error(std::function<void(const Error&)> callback) {
    impl_->on_error = std::move(callback);
}

void Player::on_play_finished(std::function<void()> callback) {
    impl_->on_play_finished = std::move(callback);
}

void Player::on_mode_changed(std::function<void(PlayMode)> callback) {
    impl_->on_mode_changed = std::move(callback);
}

void Player::on_track_changed(std::function<void(const std::filesystem::path&)> callback) {
    impl_->on_track_changed = std::move(callback);
}

bool Player::wait_until_ended(milliseconds timeout) {
    if (impl_->ended) return true;
    if (!impl_->awaiting_end) return false;
    return impl_->Run([&] {
        return impl_->site->RunUntil(
            [this] {
                impl_->LookOnNotice();  // the end is seen when the engine tells it
                return impl_->ended;
            },
            timeout);
    });
}

void Player::run_for(milliseconds duration) {
    impl_->Run([&] {
        return impl_->site->RunUntil(
            [this] {
                impl_->LookOnNotice();
                return false;
            },
            duration);
    });
}

void Player::process_events() {
    impl_->Run([&] {
        impl_->site->ProcessPendingMessages();
        impl_->LookOnNotice();
        return true;
    });
}

// ---- the full interface

PlayerInterface& Player::control() {
    return impl_->site->control();
}

std::int32_t Player::member_id(std::string_view name) {
    return impl_->Collected([&] { return dispatch::id_of_name(name); });
}

Variant Player::invoke(std::int32_t member, CallKind kind, std::vector<Variant>& args) {
    std::vector<Variant*> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(&*it);
    return impl_->Guarded([&](PlayerInterface& c) {
        return dispatch::invoke(c, member, ToInvokeKind(kind), reversed);
    });
}

Variant Player::invoke(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    return invoke(member_id(name), kind, args);
}

}  // namespace tunebrix
