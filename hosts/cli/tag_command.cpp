// tunebrix tag FILE [--title T] [--artist T] [--album T] [--year T]
//                   [--comment T] [--clear]
#include <cstdio>

#include "hosts/cli/command_line.h"
#include "hosts/cli/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/file_facts.h"

namespace tunebrix::cli {

namespace {

using TagSetter = void (PlayerInterface::*)(WideString&, WideString&);

// One option of the command: its name, its help text, the control's setter for the field, and the
// text CLI11 stores when the option is given.
struct Field {
    const char* option;
    const char* description;
    TagSetter setter;
    std::optional<std::string> text;
};

}  // namespace

int tag_command(int argc, char** argv) {
    CLI::App app("Writes ID3v1 tag fields of an MP3 file, then shows its tag.", "tunebrix tag");
    std::string file;
    bool clear = false;
    // The fields are written in the order of this array.
    Field fields[] = {
        {"--title", "title (30 characters)", &PlayerInterface::MP3SetTitle, {}},
        {"--artist", "artist (30 characters)", &PlayerInterface::MP3SetInterpret, {}},
        {"--album", "album (30 characters)", &PlayerInterface::MP3SetAlbum, {}},
        {"--year", "year (4 characters)", &PlayerInterface::MP3SetYear, {}},
        {"--comment", "comment (28 characters)", &PlayerInterface::MP3SetComment, {}},
    };
    app.add_option("FILE", file, "the MP3 file")->required();
    for (Field& field : fields) app.add_option(field.option, field.text, field.description);
    app.add_flag("--clear", clear, "blank every field first");
    app.footer("A text longer than its field is cut, with a warning.");
    // A status from Parse ends the command before any file is touched.
    if (auto status = Parse(app, argc, argv)) return *status;

    return RunGuarded([&] {
        const std::string path = AbsolutePath(file);
        ControlHost host;
        host.CheckCreated();
        PlayerInterface& player = host.player();
        // Blanking comes first, so that fields given together with --clear are written after it
        // rather than wiped by it.
        if (clear) {
            WideString target = widen_utf8(path);
            player.MP3DeleteAllTags(target);
            host.ThrowIfReported(path);
        }
        for (Field& field : fields) {
            if (!field.text) continue;
            // A fresh wide path is made for each call, because the setters take both arguments by
            // non-const reference.
            WideString target = widen_utf8(path);
            const WideString asked = widen_utf8(*field.text);
            WideString text = asked;
            (player.*field.setter)(target, text);
            host.ThrowIfReported(path);
            // The setter leaves the text it wrote in its argument.
            if (text != asked) {
                PrintWarning(std::string(field.option + 2) + " cut to " +
                             std::to_string(text.size()) + " characters: \"" + narrow_utf8(text) +
                             "\"");
            }
        }
        // The file is opened only after every write, so the tag shown is read back from the file
        // as it was written.
        host.Open(path);
        std::printf("%s\n", path.c_str());
        PrintTag(ReadFacts(player, path).tag);
        return 0;
    });
}

}  // namespace tunebrix::cli
