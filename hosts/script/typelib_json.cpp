/*
 * Serializes the type library into the "typelib" answer. It gives the library's name, version and
 * locale, then two interfaces: the dual default interface and the dispatch event interface. Each
 * member lists its slot, kind, id, parameters and result type. Enumerations appear as objects
 * mapping each value name to its number.
 */
#include "hosts/script/typelib_json.h"

#include "control/type_library.h"

namespace tunebrix::script {

namespace {

Json type_json(typelib::Type type) {
    // A result of Type::None is written as JSON null instead of a type name.
    if (type == typelib::Type::None) return nullptr;
    return std::string(typelib::to_string(type));
}

Json members_json(std::span<const typelib::Member> members) {
    Json out = Json::array();
    for (const typelib::Member& m : members) {
        Json params = Json::array();
        for (const typelib::Param& p : m.parameters()) {
            params.push_back({{"name", p.name},
                              {"type", typelib::to_string(p.type)},
                              {"byref", p.by_ref},
                              {"optional", p.optional}});
        }
        out.push_back({{"slot", m.slot},
                       {"name", m.name},
                       {"kind", typelib::to_string(m.kind)},
                       {"id", m.id},
                       {"params", std::move(params)},
                       {"result", type_json(m.result)}});
    }
    return out;
}

}  // namespace

Json typelib_json() {
    Json enums = Json::array();
    for (const typelib::Enumeration& e : typelib::enumerations()) {
        Json values = Json::object();
        // Values are keyed by name, so a later value with the same name overwrites an earlier one.
        for (const typelib::EnumValue& v : e.values) values[std::string(v.name)] = v.value;
        enums.push_back({{"name", e.name}, {"values", std::move(values)}});
    }
    // Written as "major.minor": for example 1 and 0 give "1.0".
    const std::string version =
        std::to_string(typelib::kMajorVersion) + "." + std::to_string(typelib::kMinorVersion);
    return {{"name", typelib::kLibraryName},
            {"version", version},
            {"lcid", typelib::kLocale},
            {"interfaces", Json::array({{{"name", typelib::kDefaultInterface},
                                         {"kind", "dual"},
                                         {"members", members_json(typelib::player_members())}},
                                        {{"name", typelib::kEventInterface},
                                         {"kind", "dispatch"},
                                         {"members", members_json(typelib::event_members())}}})},
            {"enums", std::move(enums)}};
}

}  // namespace tunebrix::script
