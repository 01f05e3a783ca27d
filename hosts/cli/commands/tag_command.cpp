// tunebrix tag FILE [--title T] [--artist T] [--album T] [--year T]
//                   [--comment T] [--clear]
#include <array>
#include <cstdio>

#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/failure_hints.h"
#include "hosts/cli/file_facts.h"
#include "hosts/code_page_hint.h"
#include "hosts/tag_fields.h"
#include "platform/kernel/file_system.h"
#include "tags/tag_reader.h"

namespace tunebrix::cli {

namespace {

// The tag as written, read from the file by the tag layer alone: a file the
// engine refuses to open still has its tag shown.
std::optional<TagTexts> written_tag(const std::string& path) {
    const tags::TagFields fields = tags::ReadTag(widen_file_name(path), kernel::real_file_system());
    if (!is_true(fields.has_tag)) return std::nullopt;
    return TagTexts{tag_text(fields.title), tag_text(fields.interpret), tag_text(fields.album),
                    tag_text(fields.year), tag_text(fields.comment)};
}

void throw_tag_failure(ControlHost& host, const std::string& path) {
    if (auto reports = host.take_reports(); !reports.empty()) {
        throw ControlFailure(reports.front(), path, tag_problem(path));
    }
}

}  // namespace

int tag_command(int argc, char** argv) {
    CLI::App app("Writes ID3v1 tag fields of an MP3 file, then shows its tag.", "tunebrix tag");
    std::string file;
    bool clear = false;
    std::array<std::optional<std::string>, hosts::kHostTagFields.size()> texts;
    app.add_option("FILE", file, "the MP3 file")->required();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const tags::TagField& layout = hosts::kHostTagFields[i].layout;
        app.add_option(
            std::string("--") + layout.name, texts[i],
            std::string(layout.name) + " (" + std::to_string(layout.width) + " characters)");
    }
    app.add_flag("--clear", clear, "blank every field first");
    app.footer("A text longer than its field is cut, with a warning.");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        const std::string path = absolute_path(file);
        ControlHost host;
        host.check_created();
        PlayerInterface& player = host.player();
        if (clear) {
            WideString target = widen_file_name(path);
            player.MP3DeleteAllTags(target);
            throw_tag_failure(host, path);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!texts[i]) continue;
            const hosts::HostTagField& field = hosts::kHostTagFields[i];
            WideString target = widen_file_name(path);
            const WideString asked = widen_utf8(*texts[i]);
            WideString text = asked;
            (player.*field.set)(target, text);
            throw_tag_failure(host, path);
            // The setter leaves the text it wrote in its argument.
            if (text != asked) {
                print_warning(std::string(field.layout.name) + " cut to " +
                              std::to_string(text.size()) + " characters: \"" + narrow_utf8(text) +
                              "\"");
            }
            if (const std::string note = hosts::TagTextNote(text); !note.empty()) {
                print_warning(std::string(field.layout.name) + " " + note);
            }
        }
        // The write is done; what the engine makes of the file does not
        // change that.
        std::printf("%s\n", printable_file_name(path).c_str());
        print_tag(written_tag(path));
        return 0;
    });
}

}  // namespace tunebrix::cli
