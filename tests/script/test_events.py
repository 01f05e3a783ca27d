"""Events in answers, host handlers, posted messages, wait, advise and unadvise."""

from conftest import CREATION_FAILED, DESTRUCTION_FAILED, creation_events, error_kind


def with_instance(event, instance):
    return {**event, "instance": instance}


def test_events_name_their_instance_only_when_several_live(broken_engine):
    answers = broken_engine.run({"op": "create"}, {"op": "create", "instance": "b"},
                                {"op": "destroy"}, {"op": "destroy", "instance": "b"})
    assert answers[0]["events"] == [CREATION_FAILED]
    assert answers[1]["events"] == [with_instance(CREATION_FAILED, "b")]
    assert answers[2]["events"] == [with_instance(DESTRUCTION_FAILED, "main")]
    assert answers[3]["events"] == [DESTRUCTION_FAILED]


def test_handler_runs_inside_creation_before_the_defaults(broken_engine):
    answer = broken_engine.one(
        {"op": "on", "event": "ReturnError", "do": [{"op": "get", "name": "MP3Title"}]},
        {"op": "create"})
    assert answer["events"] == [CREATION_FAILED]
    assert answer["handler_results"] == [
        {"event": CREATION_FAILED, "results": [{"ok": True, "value": {"bstr": ""}}]}]


def test_set_args_changes_nothing_the_control_or_the_answer_shows(broken_engine):
    answers = broken_engine.run(
        {"op": "on", "event": "ReturnError", "set_args": [{"i4": 1}, "rewritten"],
         "do": [{"op": "get", "name": "MP3SetPlayerPriority"}]},
        {"op": "create"}, {"op": "get", "name": "MP3SetPlayerPriority"},
        {"op": "destroy"})
    assert answers[1]["events"] == [CREATION_FAILED]
    assert answers[2]["value"] == {"i4": 5}
    assert answers[3]["events"] == [DESTRUCTION_FAILED]


def test_events_of_ops_in_handlers_are_in_both_answers(broken_engine):
    answer = broken_engine.one(
        {"op": "on", "event": "ReturnError", "do": [{"op": "create", "instance": "b"}]},
        {"op": "create"})
    inner = with_instance(CREATION_FAILED, "b")
    [handled] = answer["handler_results"]
    assert handled["results"][0]["events"] == [inner]
    # Both instances live once "b" is made, so the outer event, raised first, has no name.
    assert answer["events"] == [CREATION_FAILED, inner]


def test_off_removes_the_handler(broken_engine):
    answers = broken_engine.run(
        {"op": "on", "event": "ReturnError", "do": [{"op": "typelib"}]},
        {"op": "off", "event": "ReturnError"}, {"op": "create"})
    assert answers[2]["events"] == [CREATION_FAILED]
    assert "handler_results" not in answers[2]


def test_handler_belongs_to_its_instance(broken_engine):
    answers = broken_engine.run(
        {"op": "on", "event": "ReturnError", "instance": "b", "do": [{"op": "typelib"}]},
        {"op": "create"}, {"op": "create", "instance": "b"})
    assert "handler_results" not in answers[1]
    assert len(answers[2]["handler_results"]) == 1


def test_unadvise_and_advise(broken_engine):
    answers = broken_engine.run({"op": "create"}, {"op": "unadvise"}, {"op": "destroy"},
                                {"op": "create"}, {"op": "unadvise"}, {"op": "advise"},
                                {"op": "advise"}, {"op": "destroy"})
    assert "events" not in answers[2]
    # Advised twice is still one sink: one event.
    assert answers[7]["events"] == [DESTRUCTION_FAILED]


def test_handler_that_destroys_its_own_instance(broken_engine):
    answers = broken_engine.run(
        {"op": "on", "event": "ReturnError", "do": [{"op": "destroy"}]},
        {"op": "create"}, {"op": "get", "name": "MP3Title"})
    [handled] = answers[1]["handler_results"]
    assert handled["results"][0]["ok"] is True
    assert error_kind(answers[2]) == "protocol"


def test_handler_that_raises_its_own_event_again_is_cut_off(broken_engine):
    answers = broken_engine.run(
        {"op": "on", "event": "ReturnError", "do": [{"op": "destroy"}, {"op": "create"}]},
        {"op": "create"}, {"op": "typelib"})
    assert answers[1]["ok"] is True
    deepest = answers[1]
    while "handler_results" in deepest:
        deepest = deepest["handler_results"][-1]["results"][-1]
    assert error_kind(deepest) == "protocol"
    assert answers[2]["ok"] is True


def test_post_runs_inside_a_member_that_processes_messages(script):
    answer = script.one({"op": "post", "after_ms": 0, "do": [{"op": "typelib"}]},
                        {"op": "create"})
    creation_events(answer)
    [posted] = answer["posted_results"]
    assert posted["typelib"]["version"] == "1.0"


def test_post_runs_inside_pump_once_due(script):
    answers = script.run({"op": "create"},
                         {"op": "post", "after_ms": 1000,
                          "do": [{"op": "put", "name": "MP3PlayLong", "value": True},
                                 {"op": "get", "name": "MP3PlayLong"}]},
                         {"op": "pump", "ms": 50}, {"op": "pump", "ms": 1200})
    assert answers[1] == {"ok": True}
    assert "posted_results" not in answers[2]
    assert answers[3]["posted_results"] == [
        {"ok": True, "notifications": ["MP3PlayLong"]}, {"ok": True, "value": {"bool": True}}]
    assert answers[3]["notifications"] == ["MP3PlayLong"]


def test_wait_returns_after_the_message_that_raised_the_event(broken_engine):
    # Both messages are due at the wait's first pass, whatever the clock did meanwhile.
    answers = broken_engine.run(
        {"op": "post", "after_ms": 0, "do": [{"op": "create", "instance": "b"}]},
        {"op": "post", "after_ms": 0, "do": [{"op": "typelib"}]},
        {"op": "wait", "event": "ReturnError", "instance": "b", "timeout_ms": 5000},
        {"op": "pump", "ms": 0})
    wait = answers[2]
    assert wait["ok"] is True
    assert wait["events"] == [CREATION_FAILED]
    assert [r["instance"] for r in wait["posted_results"]] == ["b"]
    # The second message of that pass runs at the next processing.
    assert "typelib" in answers[3]["posted_results"][0]


def test_wait_counts_only_events_raised_during_it(broken_engine):
    answers = broken_engine.run({"op": "create"},
                                {"op": "wait", "event": "ReturnError", "timeout_ms": 100})
    assert answers[0]["events"] == [CREATION_FAILED]
    assert error_kind(answers[1]) == "timeout"
    assert "events" not in answers[1]


def test_wait_times_out_with_the_events_raised_meanwhile(broken_engine):
    answer = broken_engine.one(
        {"op": "post", "after_ms": 10, "do": [{"op": "create"}]},
        {"op": "wait", "event": "PlayFinished", "timeout_ms": 200})
    assert error_kind(answer) == "timeout"
    assert answer["events"] == [CREATION_FAILED]
    assert answer["posted_results"][0]["instance"] == "main"


def test_no_poll_events_after_a_failed_creation(broken_engine):
    answer = broken_engine.one({"op": "create"}, {"op": "pump", "ms": 800})
    assert answer == {"ok": True}
