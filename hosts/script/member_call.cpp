/*
 * Turns an op's reference to a member and its choice of route into one call on the control.
 * member_id_of resolves "name" or "id" against the type library, and via_of picks the route.
 * call_member then either passes the arguments to dispatch::invoke last-first, or looks up the
 * member's row of the requested kind and calls its slot in declared order. Both paths pass
 * pointers into the caller's vector, so the callee writes by-reference values straight into
 * `args`.
 */
#include "hosts/script/member_call.h"

#include <limits>

#include "hosts/script/op_fields.h"
#include "hosts/script/protocol_error.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::script {

std::int32_t member_id_of(const Json& op) {
    const Json* name = find_field(op, "name");
    const Json* id = find_field(op, "id");
    // Exactly one of the two must be present: the comparison is true both when neither is given
    // and when both are.
    if ((name == nullptr) == (id == nullptr))
        throw ProtocolError("give the member by \"name\" or by \"id\"");
    if (name != nullptr) {
        const std::string text = string_field(op, "name");
        const std::int32_t found = typelib::id_of_name(text);
        // A result of 0 is taken to mean the name is not in the type library.
        if (found == 0) throw ProtocolError("unknown member \"" + text + "\"");
        return found;
    }
    // The whole int32 range is accepted, so the narrowing cast cannot wrap. Whether a member
    // exists is checked separately, so an in-range id with no member still fails with its own
    // message.
    const auto number =
        static_cast<std::int32_t>(integer_field(op, "id", std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
    if (typelib::find_member(number) == nullptr)
        throw ProtocolError("unknown member id " + std::to_string(number));
    return number;
}

Via via_of(const Json& op) {
    const std::optional<std::string> via = optional_string_field(op, "via");
    if (!via || *via == "dispatch") return Via::Dispatch;
    if (*via == "vtable") return Via::Vtable;
    throw ProtocolError("field \"via\" must be \"dispatch\" or \"vtable\"");
}

Variant call_member(PlayerInterface& target, std::int32_t id, dispatch::InvokeKind kind, Via via,
                    std::vector<Variant>& args) {
    if (via == Via::Dispatch) {
        std::vector<Variant*> reversed;
        // The dispatch path takes the last argument first: args [a, b, c] become pointers to c, b,
        // a, and each still points into `args`.
        for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(&*it);
        return dispatch::invoke(target, id, kind, reversed);
    }
    // Early-bound: the row of that kind is the slot; a member without such a
    // row has no entry in the interface to call.
    using typelib::Kind;
    // Any kind other than Method or PropertyGet is mapped to the PropPut row.
    const Kind row = kind == dispatch::InvokeKind::Method        ? Kind::Method
                     : kind == dispatch::InvokeKind::PropertyGet ? Kind::PropGet
                                                                 : Kind::PropPut;
    const typelib::Member* member = typelib::find_member(id, row);
    // For example, a put through the vtable on a member that has no PropPut row finds nothing and
    // fails here, and no slot is called.
    if (member == nullptr) throw AutomationError(AutomationCode::ObjectDoesNotSupport);
    std::vector<Variant*> in_order;
    for (Variant& arg : args) in_order.push_back(&arg);
    return dispatch::call_slot(target, member->slot, in_order);
}

}  // namespace tunebrix::script
