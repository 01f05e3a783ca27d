// The player's files: opening, queueing and closing them, the open file's
// facts and tag, tag writing and the search for files.
#include <system_error>

#include "facade/player_impl.h"
#include "facade/reasons/read_problem.h"
#include "platform/kernel/host_path.h"

namespace tunebrix {

namespace {

constexpr std::int32_t kInvalidFile = 22001;
constexpr std::int32_t kCloseFailed = 22006;
constexpr std::int32_t kPathNotFound = 76;

// A tag field as the control gives it: the text up to its padding (NUL bytes
// or trailing blanks); the control's word for a field the file lacks is no
// text at all.
std::string TagText(const WideString& field) {
    WideString text = field.substr(0, field.find(u'\0'));
    while (!text.empty() && text.back() == u' ') text.pop_back();
    if (text == u"No information") return {};
    return narrow_utf8(text);
}

}  // namespace

// ---- files

void Player::open(const std::filesystem::path& file) {
    WideString path = impl_->Path(file);
    impl_->StopQuietly();  // the engine opens no file while one plays
    impl_->expected_mode.reset();
    const std::string host_path = impl_->HostPath(file);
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
    impl_->TellLength();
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

}  // namespace tunebrix
