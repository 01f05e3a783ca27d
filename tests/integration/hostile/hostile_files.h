// Files and paths a caller may hand the player by mistake or on purpose:
// FIFOs, devices, directories, symbolic link loops, names the path mapping or
// the code page cannot carry, a 4,000-byte path and a 4 GiB sparse file. Each
// test gets its own directory of them.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tunebrix::testing_support {

// Whether the process's names are UTF-8: TUNEBRIX_CODEPAGE unset (the
// default) or 65001. Read here, since the engine's library keeps its code
// page to itself.
inline bool names_are_utf8() {
    const char* chosen = std::getenv("TUNEBRIX_CODEPAGE");
    return chosen == nullptr || *chosen == '\0' || std::string(chosen) == "65001";
}

struct HostilePath {
    std::string name;  // for test output
    std::string path;  // as handed to the player: a host path, UTF-8 on disk
};

class HostileDirectory {
  public:
    HostileDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hostile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    }
    ~HostileDirectory() { std::filesystem::remove_all(root_); }
    HostileDirectory(const HostileDirectory&) = delete;
    HostileDirectory& operator=(const HostileDirectory&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string at(const std::string& name) const { return (root_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }

    // The paths that are no regular file at all, or none that can be reached.
    std::vector<HostilePath> unreadable() const {
        ::mkfifo(at("fifo.mp3").c_str(), 0644);
        std::filesystem::create_directory(root_ / "folder.mp3");
        std::filesystem::create_symlink("loop.mp3", root_ / "loop.mp3");
        std::filesystem::create_symlink("ping.mp3", root_ / "pong.mp3");
        std::filesystem::create_symlink("pong.mp3", root_ / "ping.mp3");
        std::filesystem::create_symlink("fifo.mp3", root_ / "to-fifo.mp3");
        std::filesystem::create_symlink("/dev/zero", root_ / "to-zero.mp3");
        // A host name with "\" cannot be addressed: "\" separates path parts.
        write("back\\slash.mp3", std::string(4096, 'x'));
        std::vector<HostilePath> paths = {
            {"Fifo", at("fifo.mp3")},
            {"LinkToFifo", at("to-fifo.mp3")},
            {"DevZero", "/dev/zero"},
            {"LinkToDevZero", at("to-zero.mp3")},
            {"DevNull", "/dev/null"},
            {"Directory", at("folder.mp3")},
            {"LinkToItself", at("loop.mp3")},
            {"LinkLoop", at("ping.mp3")},
            {"BackslashInName", at("back\\slash.mp3")},
            {"Missing", at("missing.mp3")},
            {"PathBeyondTheHostLimit", "/" + std::string(5000, 'p') + ".mp3"},
        };
        // U+0100: the 1252 code page has no byte for it; a path handed over
        // as wide text carries "?" in its place. Under UTF-8, the default,
        // the name is an ordinary one and not among these.
        if (!names_are_utf8()) {
            write("bad\xc4\x80.mp3", std::string(4096, 'x'));
            paths.push_back({"CharacterTheCodePageLacks", at("bad\xc4\x80.mp3")});
        }
        return paths;
    }

    // A path of exactly 4,000 bytes, through directories of 200-byte names,
    // to a file holding `bytes`.
    std::string long_path(const std::string& bytes) const {
        std::filesystem::path dir = root_;
        while (dir.string().size() + 1 + 201 + 1 + 8 < 4000) {
            dir /= std::string(200, 'd');
            std::filesystem::create_directory(dir);
        }
        const std::size_t rest = 4000 - dir.string().size() - 1;
        const std::string file = (dir / (std::string(rest - 4, 'f') + ".mp3")).string();
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // A 4 GiB file with `head` at its start and `tail` at its end, holes
    // between (no disk space used).
    std::string sparse(const std::string& name, const std::string& head,
                       const std::string& tail) const {
        constexpr std::uint64_t kSize = 4ull << 30;
        const std::string path = at(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool ok =
            fd >= 0 &&
            ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
            ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(kSize - tail.size())) ==
                static_cast<ssize_t>(tail.size());
        if (fd >= 0) ::close(fd);
        return ok ? path : std::string();
    }

  private:
    std::filesystem::path root_;
};

// The bytes of a regular file, or what it is instead.
inline std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tunebrix::testing_support
