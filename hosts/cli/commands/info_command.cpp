// tunebrix info FILE... [--json]
#include <cstdio>
#include <iostream>

#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/file_facts.h"
#include "hosts/cli/id3v2_facts.h"

namespace tunebrix::cli {

int info_command(int argc, char** argv) {
    CLI::App app("Shows the stream facts, the ID3v1 tag and the ID3v2 tag of MP3 files.",
                 "tunebrix info");
    std::vector<std::string> files;
    bool json = false;
    app.add_option("FILE", files, "MP3 files")->required();
    app.add_flag("--json", json, "one JSON array, an object per file");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        // Paths are made absolute before the control is created, which may change the current
        // directory.
        for (std::string& file : files) file = absolute_path(file);
        ControlHost host;
        host.check_created();
        int status = 0;
        auto listing = nlohmann::ordered_json::array();
        for (const std::string& file : files) {
            const std::string& path = file;
            try {
                host.open(path);
                const FileFacts facts = read_facts(host.player(), path);
                // The ID3v2 tag is read from the file itself, not through the control.
                const file_tags::FileTags tags = file_tags::ReadFileTags(path);
                if (json) {
                    nlohmann::ordered_json entry = facts_json(facts);
                    entry["id3v2"] = id3v2_json(tags.id3v2);
                    listing.push_back(std::move(entry));
                } else {
                    // A blank line goes between files; comparing addresses skips it before the
                    // first, even when the same path is given twice.
                    if (&file != &files.front()) std::printf("\n");
                    print_facts(facts);
                    print_id3v2(tags.id3v2);
                }
            } catch (const ControlFailure& e) {
                // One file that does not open leaves the others to be shown.
                print_failure(e);
                // The status stays 1 while the later files are still shown.
                status = kExitFailure;
                // In JSON the failure takes the file's place in the array, with its code, message
                // and any hint.
                if (json) {
                    nlohmann::ordered_json error = {{"code", e.report().code},
                                                    {"message", e.report().message}};
                    if (!e.hint().empty()) error["hint"] = e.hint();
                    listing.push_back(
                        {{"path", printable_file_name(path)}, {"error", std::move(error)}});
                }
            }
        }
        // The array is printed once, after every file, so failures printed along the way come
        // before it.
        if (json) std::cout << listing.dump(2) << '\n';
        return status;
    });
}

}  // namespace tunebrix::cli
