// One call of a member of the control as a script asks for it: the member by
// name or member id, reached late-bound through dispatch (name → id → invoke,
// arguments reversed) or early-bound through its slot of the C++ interface.
// Arguments are the host's variables: by-reference parameters write their
// final values back into them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "control/dispatch.h"
#include "platform/container/variant_json.h"

namespace tunebrix::script {

enum class Via { Dispatch, Vtable };

// The member id that an op's "name" or "id" names; ProtocolError when it
// names no member of the type library, or gives both or neither.
std::int32_t member_id_of(const Json& op);
// "dispatch" (the default) or "vtable".
Via via_of(const Json& op);

// Calls the member; AutomationError from the member or the argument
// conversion passes through. `args` holds the arguments in declared order.
Variant call_member(PlayerInterface& target, std::int32_t id, dispatch::InvokeKind kind, Via via,
                    std::vector<Variant>& args);

}  // namespace tunebrix::script
