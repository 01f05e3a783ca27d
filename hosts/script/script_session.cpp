/*
 * Feeds a script from a file or from standard input to one ScriptHost, writing each answer as soon
 * as its line has run.
 */
#include "hosts/script/script_session.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "hosts/script/script_host.h"

namespace tunebrix::script {

int run_script(std::istream& in, std::ostream& out) {
    ScriptHost host;
    std::string line;
    while (std::getline(in, line)) {
        if (const std::optional<std::string> answer = host.RunLine(line)) {
            out << *answer << '\n';
            // Flushing after every answer lets a process on the other end of a pipe read each
            // reply before sending its next op.
            out.flush();
        }
    }
    return 0;
}

int run_script_file(const std::optional<std::string>& file) {
    if (!file) return run_script(std::cin, std::cout);
    std::ifstream in(*file);
    std::error_code ec;
    // A directory can open as a stream, so it is tested separately; passing `ec` keeps
    // is_directory from throwing.
    if (!in || std::filesystem::is_directory(*file, ec)) {
        std::cerr << "tunebrix script: cannot read " << *file << ": "
                  << (in ? "is a directory" : std::strerror(errno)) << '\n';
        return 2;
    }
    return run_script(in, std::cout);
}

}  // namespace tunebrix::script
