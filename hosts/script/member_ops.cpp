// get, put and call: members by name or id, through dispatch or the vtable.
#include "control/type_library.h"
#include "hosts/script/member_call.h"
#include "hosts/script/op_fields.h"
#include "hosts/script/protocol_error.h"
#include "hosts/script/script_host.h"
#include "platform/kernel/host_path.h"

namespace tunebrix::script {

void ScriptHost::Get(const Json& op, Json& answer) {
    ScriptInstance& instance = Instance(op);
    const std::int32_t id = member_id_of(op);
    std::vector<Variant> none;
    answer["value"] = variant_to_json(
        call_member(instance.player(), id, dispatch::InvokeKind::PropertyGet, via_of(op), none));
}

void ScriptHost::Put(const Json& op, Json&) {
    ScriptInstance& instance = Instance(op);
    const std::int32_t id = member_id_of(op);
    const Via via = via_of(op);
    std::vector<Variant> value{value_of(required_field(op, "value"), "field \"value\"")};
    call_member(instance.player(), id, dispatch::InvokeKind::PropertyPut, via, value);
}

void ScriptHost::Call(const Json& op, Json& answer) {
    ScriptInstance& instance = Instance(op);
    const std::int32_t id = member_id_of(op);
    const Via via = via_of(op);
    // The host's variables, one per argument passed.
    std::vector<Variant> args;
    if (const Json* list = optional_array_field(op, "args")) {
        for (std::size_t i = 0; i < list->size(); ++i)
            args.push_back(value_of((*list)[i], "args[" + std::to_string(i) + "]"));
    }
    // What MP3Open is given, so that a report of it can say why the file did
    // not open.
    constexpr std::int32_t kOpenId = typelib::member_named("MP3Open", typelib::Kind::Method).id;
    if (id == kOpenId && !args.empty() && args[0].type() == VariantType::Bstr) {
        opening_ = kernel::host_path_from_wide(args[0].to_bstr());
    }
    const Variant result =
        call_member(instance.player(), id, dispatch::InvokeKind::Method, via, args);
    opening_.reset();
    if (!result.is_empty()) answer["value"] = variant_to_json(result);
    if (!args.empty()) {
        Json byref = Json::array();
        for (const Variant& arg : args) byref.push_back(variant_to_json(arg));
        answer["byref"] = std::move(byref);
    }
}

}  // namespace tunebrix::script
