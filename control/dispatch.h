// Late binding to the control: names to member ids, and invoke by id with the
// arguments as Automation passes them (reversed, each the caller's variable;
// by-reference parameters write their final value back into it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "control/type_library.h"
#include "tunebrix/player_interface.h"

namespace tunebrix::dispatch {

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// The member id of a name (any case); throws AutomationError 438 when unknown.
std::int32_t id_of_name(std::string_view name);

// Calls member `id` of `target`. `reversed_args` holds the arguments last
// first, as Automation orders them; fewer than declared leaves trailing
// optional parameters omitted. A method call reaches a property get of that id
// too, and a get reaches a method without parameters, as Automation clients
// expect. Throws AutomationError for an unknown member (438), a wrong argument
// count (449, 450), a value that does not convert (13, 6), and whatever the
// member itself throws.
Variant invoke(PlayerInterface& target, std::int32_t id, InvokeKind kind,
               std::span<Variant* const> reversed_args);

// The early-bound path: calls the virtual member at `slot` (1-based) of the
// C++ interface with the arguments in declared order, converting them as
// invoke() does. This is how a host compiled against the interface reaches a
// member, without names or member ids.
Variant call_slot(PlayerInterface& target, int slot, std::span<Variant* const> args);

// For the check of the C++ interface's order: the vtable index of the member
// bound to `slot` (1-based) of the type library.
std::ptrdiff_t vtable_index_of_slot(int slot);

}  // namespace tunebrix::dispatch
