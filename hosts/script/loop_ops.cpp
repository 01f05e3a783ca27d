// The ops around the message loop and the host's own handlers: pump, wait,
// post, on, off, and the type library.
#include <limits>

#include "control/type_library.h"
#include "hosts/script/op_fields.h"
#include "hosts/script/protocol_error.h"
#include "hosts/script/script_host.h"
#include "hosts/script/typelib_json.h"

namespace tunebrix::script {

namespace {

// Every millisecond field is bounded to what an int32 holds, so the casts to std::int32_t below
// keep the value.
constexpr std::int64_t kMaxMs = std::numeric_limits<std::int32_t>::max();

const typelib::Member& event_named(const Json& op) {
    const std::string name = string_field(op, "event");
    // Looks the name up among the type library's events by exact match; an unknown name fails the
    // op as a protocol error.
    for (const typelib::Member& event : typelib::event_members()) {
        if (event.name == name) return event;
    }
    throw ProtocolError("unknown event \"" + name + "\"");
}

}  // namespace

void ScriptHost::Pump(const Json& op, Json&) {
    loop_.RunFor(static_cast<std::int32_t>(integer_field(op, "ms", 0, kMaxMs)));
}

void ScriptHost::Wait(const Json& op, Json& answer) {
    const typelib::Member& event = event_named(op);
    const auto timeout = static_cast<std::int32_t>(integer_field(op, "timeout_ms", 0, kMaxMs));
    // The instance need not exist yet: an op that runs meanwhile may create it.
    Waiter waiter{InstanceId(op), std::string(event.name)};
    // The waiter lives on this stack frame, so it must leave waiters_ before Wait returns, whether
    // or not the event came.
    waiters_.push_back(&waiter);
    const bool raised = loop_.RunUntil([&waiter] { return waiter.raised; }, timeout);
    std::erase(waiters_, &waiter);
    // A timeout does not throw: the op still answers, with ok false and an error of kind "timeout"
    // naming the event and the wait.
    if (!raised) {
        answer["ok"] = false;
        answer["error"] = {{"kind", "timeout"},
                           {"message", std::string(event.name) + " was not raised within " +
                                           std::to_string(timeout) + " ms"}};
    }
}

void ScriptHost::On(const Json& op, Json&) {
    const typelib::Member& event = event_named(op);
    Handler handler;
    if (const Json* ops = optional_array_field(op, "do")) {
        // The ops are checked when the handler is set, so a bad list fails this op rather than the
        // later event.
        CheckOps(*ops);
        handler.ops = *ops;
    }
    if (const Json* values = optional_array_field(op, "set_args")) {
        const auto params = event.parameters();
        if (values->size() > params.size())
            throw ProtocolError("\"" + std::string(event.name) + "\" has " +
                                std::to_string(params.size()) + " arguments to set");
        for (std::size_t i = 0; i < values->size(); ++i) {
            const std::string what = "set_args[" + std::to_string(i) + "]";
            const Variant value = value_of((*values)[i], what);
            // Kept in the argument's declared type, as the handler's variable
            // would hold it.
            try {
                // A value that does not convert fails this op, naming its index and the declared
                // type, instead of failing when the event comes.
                handler.set_args.push_back(params[i].type == typelib::Type::I4
                                               ? Variant(value.to_i4())
                                               : Variant(value.to_bstr()));
            } catch (const std::exception&) {
                throw ProtocolError(what + " does not convert to " +
                                    std::string(typelib::to_string(params[i].type)));
            }
        }
    }
    // One handler per instance and event: a second "on" replaces the first, and Off with none set
    // erases nothing.
    handlers_[{InstanceId(op), std::string(event.name)}] = std::move(handler);
}

void ScriptHost::Off(const Json& op, Json&) {
    const typelib::Member& event = event_named(op);
    handlers_.erase({InstanceId(op), std::string(event.name)});
}

void ScriptHost::Post(const Json& op, Json&) {
    const auto after =
        static_cast<std::int32_t>(optional_integer_field(op, "after_ms", 0, kMaxMs).value_or(0));
    const Json* ops = optional_array_field(op, "do");
    if (ops == nullptr) throw ProtocolError("field \"do\" is missing");
    CheckOps(*ops);
    loop_.Post(after, [this, list = *ops] {
        // The frame running when the message fires, if any, receives the posted ops' results; with
        // none running, they are dropped.
        Frame* running = frames_.empty() ? nullptr : frames_.back();
        Json results = RunOps(list);
        if (running == nullptr) return;
        for (Json& result : results) running->posted_results.push_back(std::move(result));
    });
}

void ScriptHost::Typelib(const Json&, Json& answer) {
    answer["typelib"] = typelib_json();
}

}  // namespace tunebrix::script
