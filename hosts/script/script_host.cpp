/*
 * Runs the script protocol one line at a time. RunLine screens out blank and over-nested lines,
 * parses the rest and hands the object to RunOp. RunOp finds the op in the ops() table, calls the
 * member function and turns each kind of exception into an error answer. Each RunOp pushes a Frame
 * onto frames_, and OnEvent and OnNotification append to every frame on that stack, so nested
 * handler ops each report what happened while they ran. Destroyed instances wait in retired_ until
 * the outermost frame is popped.
 */
#include "hosts/script/script_host.h"

#include <algorithm>

#include "control/error_table.h"
#include "hosts/reasons/failure_reasons.h"
#include "hosts/script/op_fields.h"
#include "hosts/script/protocol_error.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::script {

namespace {

// Handlers and posted messages run ops inside ops; a script whose handler
// raises its own event again would otherwise recurse until the stack ends.
constexpr std::size_t kMaxNesting = 32;

// JSON values are copied and written recursively: a line nested deeper than
// any op needs is refused before it is parsed.
constexpr int kMaxJsonDepth = 64;

// Only brackets outside strings count: a "{" inside a string is skipped, and a backslash-escaped
// quote does not end the string. This is only a depth bound before parsing; malformed text is left
// for the parser to refuse.
bool nested_too_deeply(std::string_view line) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : line) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

Json error_answer(std::string_view kind, const std::string& message) {
    return {{"ok", false}, {"error", {{"kind", kind}, {"message", message}}}};
}

}  // namespace

ScriptHost::ScriptHost() : loop_(HeadlessMessageLoop::ClockKind::Real) {}

ScriptHost::~ScriptHost() {
    DestroyAll();
}

const std::map<std::string, ScriptHost::OpFunction, std::less<>>& ScriptHost::ops() {
    static const std::map<std::string, OpFunction, std::less<>> table = {
        {"create", &ScriptHost::Create},   {"destroy", &ScriptHost::Destroy},
        {"get", &ScriptHost::Get},         {"put", &ScriptHost::Put},
        {"call", &ScriptHost::Call},       {"pump", &ScriptHost::Pump},
        {"wait", &ScriptHost::Wait},       {"on", &ScriptHost::On},
        {"off", &ScriptHost::Off},         {"post", &ScriptHost::Post},
        {"advise", &ScriptHost::Advise},   {"unadvise", &ScriptHost::Unadvise},
        {"resize", &ScriptHost::Resize},   {"save", &ScriptHost::Save},
        {"typelib", &ScriptHost::Typelib},
    };
    return table;
}

std::optional<std::string> ScriptHost::RunLine(std::string_view line) {
    // Whitespace here means the space plus tab through carriage return. A line made only of these
    // gets no answer at all.
    if (std::ranges::all_of(line, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
        return std::nullopt;
    if (nested_too_deeply(line)) {
        return error_answer("protocol", "the line nests deeper than " +
                                            std::to_string(kMaxJsonDepth) + " levels")
            .dump();
    }
    // With exceptions turned off, a parse failure gives a discarded value instead of throwing.
    const Json op = Json::parse(line, nullptr, false);
    const Json answer =
        op.is_discarded() ? error_answer("protocol", "the line is not valid JSON") : RunOp(op);
    // The replace handler writes invalid UTF-8 in strings as replacement characters instead of
    // making dump throw.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ScriptHost::RunOp(const Json& op) {
    // The frame lives on this call's stack. Its pointer is popped again after the try block, so
    // frames_ never keeps a pointer to a finished op.
    Frame frame;
    Json answer = {{"ok", true}};
    frames_.push_back(&frame);
    try {
        const std::string name = op_name(op);
        auto found = ops().find(name);
        if (found == ops().end()) throw ProtocolError("unknown op \"" + name + "\"");
        // Every op answers a wrong-typed "instance", also those that do not use it.
        InstanceId(op);
        // The check runs after the push, so the line's own op counts as one and the 33rd nested op
        // is refused.
        if (frames_.size() > kMaxNesting)
            throw ProtocolError("ops nested too deeply in handlers and posted messages");
        (this->*found->second)(op, answer);
    } catch (const ProtocolError& e) {
        answer = error_answer("protocol", e.what());
    } catch (const AutomationError& e) {
        answer = {{"ok", false},
                  {"error", {{"kind", "automation"}, {"code", e.number()}, {"message", e.what()}}}};
    } catch (const std::exception& e) {
        answer = error_answer("internal", e.what());
    }
    frames_.pop_back();

    // The collected entries go before the error, which reads best last.
    Json error;
    if (auto found = answer.find("error"); found != answer.end()) {
        error = std::move(*found);
        answer.erase("error");
    }
    if (!frame.events.empty()) answer["events"] = std::move(frame.events);
    if (!frame.notifications.empty()) answer["notifications"] = std::move(frame.notifications);
    if (!frame.handler_results.empty())
        answer["handler_results"] = std::move(frame.handler_results);
    if (!frame.posted_results.empty()) answer["posted_results"] = std::move(frame.posted_results);
    if (!error.is_null()) answer["error"] = std::move(error);

    // Retired instances are freed only when no op is left running, because nested ops may still be
    // executing inside their calls.
    if (frames_.empty()) retired_.clear();
    return answer;
}

Json ScriptHost::RunOps(const Json& ops) {
    Json answers = Json::array();
    // Each op runs on its own: a failing op gives its error answer, and the ops after it still
    // run.
    for (const Json& op : ops) answers.push_back(RunOp(op));
    return answers;
}

void ScriptHost::CheckOps(const Json& list) {
    // Only the op names are checked here; their fields are checked when the ops run.
    for (const Json& op : list) {
        const std::string name = op_name(op);
        if (!ops().contains(name)) throw ProtocolError("unknown op \"" + name + "\" in \"do\"");
    }
}

std::string ScriptHost::InstanceId(const Json& op) const {
    // An absent "instance" means "main".
    return optional_string_field(op, "instance").value_or("main");
}

ScriptInstance& ScriptHost::Instance(const Json& op) {
    const std::string id = InstanceId(op);
    auto found = instances_.find(id);
    if (found == instances_.end()) throw ProtocolError("unknown instance \"" + id + "\"");
    return *found->second;
}

void ScriptHost::OnEvent(ScriptInstance& instance, std::string_view event,
                         std::span<Variant> args) {
    Json raised = {{"event", event}};
    if (!args.empty()) {
        Json values = Json::array();
        for (const Variant& arg : args) values.push_back(variant_to_json(arg));
        raised["args"] = std::move(values);
    }
    // The first argument of ReturnError is the error code, and AddReason may add "file" and
    // "reason" to the event.
    if (event == "ReturnError" && !args.empty()) AddReason(args[0].to_i4(), raised);
    // The instance is named only when more than one exists.
    if (instances_.size() > 1) raised["instance"] = instance.id();
    // Every frame on the stack gets the event, so an outer op also lists events raised inside
    // nested handlers.
    for (Frame* frame : frames_) frame->events.push_back(raised);
    for (Waiter* waiter : waiters_) {
        if (waiter->instance == instance.id() && waiter->event == event) waiter->raised = true;
    }

    auto found = handlers_.find({instance.id(), std::string(event)});
    if (found == handlers_.end()) return;
    // A copy: the handler's own ops may replace or remove it.
    const Handler handler = found->second;
    // set_args overwrite the event's arguments position by position, and the shorter list decides
    // how many. With two set_args and one argument, only args[0] is replaced. These values travel
    // back to the control through the span.
    for (std::size_t i = 0; i < handler.set_args.size() && i < args.size(); ++i)
        args[i] = handler.set_args[i];
    // Read before RunOps, because the handler's ops push and pop frames of their own; the results
    // belong to the op that was running when the event fired.
    Frame* running = frames_.empty() ? nullptr : frames_.back();
    Json results = RunOps(handler.ops);
    if (running != nullptr) {
        running->handler_results.push_back(
            {{"event", std::move(raised)}, {"results", std::move(results)}});
    }
}

void ScriptHost::AddReason(std::int32_t code, Json& raised) const {
    std::optional<EngineLoadProblem> problem;
    // An invalid-file code is explained only while MP3Open runs, since opening_ is set only for
    // that call.
    if (code == errors::kInvalidFile.code && opening_) {
        problem = EngineLoadProblem{*opening_, hosts::ReadProblem(*opening_)};
    } else if (code == errors::kCreationFailed.code || code == errors::kCannotCreateEngine.code) {
        problem = hosts::CreationProblem();
    }
    if (!problem) return;
    raised["file"] = problem->file;
    raised["reason"] = problem->reason;
}

void ScriptHost::OnNotification(std::string_view name) {
    for (Frame* frame : frames_) frame->notifications.push_back(name);
}

void ScriptHost::DestroyAll() {
    // Nobody reads these events: no handler runs for them either.
    handlers_.clear();
    // Each instance is extracted from the map before it is unadvised and retired, and it is freed
    // when its node goes out of scope at the end of the iteration.
    while (!instances_.empty()) {
        auto node = instances_.extract(instances_.begin());
        ScriptInstance& instance = *node.mapped();
        instance.Unadvise();
        instance.Retire();
    }
    retired_.clear();
}

}  // namespace tunebrix::script
