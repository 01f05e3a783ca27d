// The type library as a table for people, or as interface definition text.
#include <cstdio>
#include <string>

#include "control/type_library.h"
#include "control/type_library_text.h"
#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"

namespace tunebrix::cli {

namespace {

// Shows an id as 0x and eight upper-case hex digits; the cast to unsigned makes a negative id show
// its bits, so -1 gives 0xFFFFFFFF, and 16 bytes hold those ten characters and the terminator.
std::string hex_id(std::int32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

// Joins the parameters with ", ", each as its type, then "& " for a by-reference one or a space
// otherwise, then its name, with "optional " in front when it may be left out; a member without
// parameters gives an empty text.
std::string params_text(const typelib::Member& m) {
    std::string text;
    for (const typelib::Param& p : m.parameters()) {
        if (!text.empty()) text += ", ";
        if (p.optional) text += "optional ";
        text +=
            std::string(typelib::to_string(p.type)) + (p.by_ref ? "& " : " ") + std::string(p.name);
    }
    return text;
}

// The header and each row use the same column widths, so the rows line up under it; a member
// without a result shows "-".
void print_table(std::span<const typelib::Member> members) {
    std::printf("%-4s  %-10s  %-7s  %-28s  %-10s  %s\n", "slot", "id", "kind", "name", "result",
                "parameters");
    for (const typelib::Member& m : members) {
        const std::string result(m.result == typelib::Type::None ? "-"
                                                                 : typelib::to_string(m.result));
        std::printf("%4d  %-10s  %-7s  %-28s  %-10s  %s\n", m.slot, hex_id(m.id).c_str(),
                    std::string(typelib::to_string(m.kind)).c_str(), std::string(m.name).c_str(),
                    result.c_str(), params_text(m).c_str());
    }
}

// Prints the library heading, then the dual interface, the event interface and every enumeration
// with its values, in that order.
void print_table() {
    std::printf("%s %d.%d, locale 0x%X\n\n", std::string(typelib::kLibraryName).c_str(),
                typelib::kMajorVersion, typelib::kMinorVersion,
                static_cast<unsigned>(typelib::kLocale));
    std::printf("interface %s (dual)\n", std::string(typelib::kDefaultInterface).c_str());
    print_table(typelib::player_members());
    std::printf("\ninterface %s (events)\n", std::string(typelib::kEventInterface).c_str());
    print_table(typelib::event_members());
    for (const typelib::Enumeration& e : typelib::enumerations()) {
        std::printf("\nenum %s\n", std::string(e.name).c_str());
        for (const typelib::EnumValue& v : e.values)
            std::printf("  %-14s %d\n", std::string(v.name).c_str(), v.value);
    }
}

}  // namespace

int typelib_command(int argc, char** argv) {
    CLI::App app("Shows the control's type library.", "tunebrix typelib");
    bool idl = false;
    app.add_flag("--idl", idl, "as interface definition text instead of a table");
    if (auto status = parse(app, argc, argv)) return *status;
    // With --idl nothing but the resource text is printed, with no heading or table.
    if (idl) {
        // The text the control carries as its type-library resource, as it is.
        std::fputs(typelib::IdlText().c_str(), stdout);
    } else {
        print_table();
    }
    return 0;
}

}  // namespace tunebrix::cli
