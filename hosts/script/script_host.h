// The script host: drives TunebrixPlayer instances the way a scripting
// language drives Automation objects, one JSON op at a time, and answers each
// op with one JSON object (the protocol: hosts/script/README.md).
//
// Everything runs on the calling thread. Events arrive synchronously while an
// op runs; every op that is running at that moment (the line's op and the ops
// of handlers and posted messages it runs) lists them in its answer.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/script/script_instance.h"
#include "platform/container/headless_message_loop.h"
#include "platform/container/variant_json.h"

namespace tunebrix::script {

class ScriptHost {
  public:
    ScriptHost();
    // Destroys every live instance; their events are reported to no one.
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // One input line to its answer, or nothing for a blank line.
    std::optional<std::string> RunLine(std::string_view line);
    // One op to its answer.
    Json RunOp(const Json& op);

  private:
    // What an op collects while it runs, for its answer.
    struct Frame {
        Json events = Json::array();
        Json notifications = Json::array();
        Json handler_results = Json::array();
        Json posted_results = Json::array();
    };
    struct Handler {
        Json ops = Json::array();
        std::vector<Variant> set_args;
    };
    struct Waiter {
        std::string instance;
        std::string event;
        bool raised = false;
    };
    using OpFunction = void (ScriptHost::*)(const Json& op, Json& answer);

    static const std::map<std::string, OpFunction, std::less<>>& ops();

    // ---- ops (answer starts as {"ok": true}; failures throw)
    void Create(const Json& op, Json& answer);
    void Destroy(const Json& op, Json& answer);
    void Get(const Json& op, Json& answer);
    void Put(const Json& op, Json& answer);
    void Call(const Json& op, Json& answer);
    void Pump(const Json& op, Json& answer);
    void Wait(const Json& op, Json& answer);
    void On(const Json& op, Json& answer);
    void Off(const Json& op, Json& answer);
    void Post(const Json& op, Json& answer);
    void Advise(const Json& op, Json& answer);
    void Unadvise(const Json& op, Json& answer);
    void Resize(const Json& op, Json& answer);
    void Save(const Json& op, Json& answer);
    void Typelib(const Json& op, Json& answer);

    // ---- what the ops share
    std::string InstanceId(const Json& op) const;
    ScriptInstance& Instance(const Json& op);
    void OnEvent(ScriptInstance& instance, std::string_view event, std::span<Variant> args);
    // The file concerned and why, beside a ReturnError whose reason the host
    // can find out (hosts/reasons).
    void AddReason(std::int32_t code, Json& raised) const;
    void OnNotification(std::string_view name);
    Json RunOps(const Json& ops);
    // Checks a "do" list before it is kept for later.
    static void CheckOps(const Json& ops);
    void DestroyAll();

    HeadlessMessageLoop loop_;
    std::map<std::string, std::unique_ptr<ScriptInstance>, std::less<>> instances_;
    // Destroyed instances whose objects may still be on the stack of the
    // running op; freed when the line's op ends.
    std::vector<std::unique_ptr<ScriptInstance>> retired_;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::vector<Frame*> frames_;
    std::vector<Waiter*> waiters_;
    // The host path MP3Open was given while that call runs.
    std::optional<std::string> opening_;
};

}  // namespace tunebrix::script
