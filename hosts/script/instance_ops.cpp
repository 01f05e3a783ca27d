// The ops that create, size, save and release controls, and connect the
// host's sink to them.
#include "hosts/script/op_fields.h"
#include "hosts/script/protocol_error.h"
#include "hosts/script/script_host.h"
#include "platform/container/json_property_bag.h"

namespace tunebrix::script {

namespace {
constexpr int kMaxPixels = 100000;
constexpr int kMaxDpi = 10000;
}  // namespace

void ScriptHost::Create(const Json& op, Json& answer) {
    const std::string id = InstanceId(op);
    if (instances_.contains(id)) throw ProtocolError("instance \"" + id + "\" exists already");
    const std::string mode = optional_string_field(op, "mode").value_or("new");
    if (mode != "new" && mode != "load") throw ProtocolError("field \"mode\" must be new or load");
    std::optional<JsonPropertyBag> bag;
    if (const Json* entries = find_field(op, "bag")) {
        if (mode != "load") throw ProtocolError("field \"bag\" goes with mode \"load\"");
        try {
            bag = JsonPropertyBag::FromJson(*entries);
        } catch (const VariantJsonError& e) {
            throw ProtocolError(std::string("field \"bag\": ") + e.what());
        }
    } else if (mode == "load") {
        bag.emplace();  // saved with every setting at its default
    }
    const auto size = optional_pair_field(op, "size_px", 0, kMaxPixels);
    const auto dpi = optional_pair_field(op, "dpi", 1, kMaxDpi).value_or(std::array{96, 96});

    auto made = std::make_unique<ScriptInstance>(
        id, loop_, dpi[0], dpi[1],
        [this](ScriptInstance& instance, std::string_view event, std::span<Variant> args) {
            OnEvent(instance, event, args);
        },
        [this](std::string_view name) { OnNotification(name); });
    ScriptInstance& instance = *made;
    instances_.emplace(id, std::move(made));

    // A saved value that does not convert stops loading; the control lives
    // on with what it stored before that entry, and the op reports it.
    instance.Create(bag ? &*bag : nullptr, size);
    answer["instance"] = id;
}

void ScriptHost::Destroy(const Json& op, Json&) {
    ScriptInstance& instance = Instance(op);
    // A handler of destruction's own report may try again.
    if (instance.destroying())
        throw ProtocolError("instance \"" + instance.id() + "\" is being destroyed");
    instance.set_destroying();
    instance.Retire();
    // The object may be on the stack below this op (a handler or a posted
    // message of its own): it goes when the line's op ends.
    auto node = instances_.extract(instance.id());
    retired_.push_back(std::move(node.mapped()));
}

void ScriptHost::Advise(const Json& op, Json&) {
    Instance(op).Advise();
}

void ScriptHost::Unadvise(const Json& op, Json&) {
    Instance(op).Unadvise();
}

void ScriptHost::Resize(const Json& op, Json& answer) {
    ScriptInstance& instance = Instance(op);
    const auto px = optional_pair_field(op, "px", 0, kMaxPixels);
    if (!px) throw ProtocolError("field \"px\" is missing");
    HeadlessContainer& container = instance.container();
    container.RequestSizePixels((*px)[0], (*px)[1]);
    answer["px"] = {container.WidthPixels(), container.HeightPixels()};
    answer["twips"] = {container.Extent().width, container.Extent().height};
}

void ScriptHost::Save(const Json& op, Json& answer) {
    ScriptInstance& instance = Instance(op);
    JsonPropertyBag bag;
    instance.player().WriteProperties(bag);
    answer["bag"] = bag.ToJson();
}

}  // namespace tunebrix::script
