"""The settable properties' rules and notifications, through both paths."""

import pytest

from conftest import automation_code

SECOND = 1 / 86400
VIAS = ["dispatch", "vtable"]


def put(name, value, via="dispatch"):
    return {"op": "put", "name": name, "value": value, "via": via}


def get(name, via="dispatch"):
    return {"op": "get", "name": name, "via": via}


@pytest.mark.parametrize("via", VIAS)
@pytest.mark.parametrize("stop,stored", [(500, 501), (300, 501), (600, 600), (0, 0), (-1, 501)])
def test_stop_position_rule(script, via, stop, stored):
    answers = script.run({"op": "create"}, put("MP3PlayStartPosition", 500, via),
                         put("MP3PlayStopPosition", stop, via), get("MP3PlayStopPosition", via))
    assert answers[2] == {"ok": True, "notifications": ["MP3PlayStopPosition"]}
    assert answers[3]["value"] == {"i4": stored}


@pytest.mark.parametrize("via", VIAS)
def test_start_position_checks_nothing(script, via):
    answers = script.run({"op": "create"}, put("MP3PlayStopPosition", 200, via),
                         put("MP3PlayStartPosition", 900, via), get("MP3PlayStartPosition", via),
                         get("MP3PlayStopPosition", via))
    assert [a["value"] for a in answers[3:]] == [{"i4": 900}, {"i4": 200}]


@pytest.mark.parametrize("via", VIAS)
@pytest.mark.parametrize("start,stored", [(-0.25, 0.0), (0.0, 0.0), (2.75, 2.75)])
def test_start_time_floor(script, via, start, stored):
    answer = script.one({"op": "create"}, put("MP3PlayStartPositionTime", {"date": start}, via),
                        get("MP3PlayStartPositionTime", via))
    assert answer["value"] == {"date": stored}


@pytest.mark.parametrize("via", VIAS)
@pytest.mark.parametrize("stop,seconds", [
    ("00:00:30", 61), ("00:01:00", 61), ("00:02:00", 120), (None, 0)])
def test_stop_time_rule(script, via, stop, seconds):
    value = {"date": 0.0} if stop is None else {"time": stop}
    answers = script.run({"op": "create"},
                         put("MP3PlayStartPositionTime", {"time": "00:01:00"}, via),
                         put("MP3PlayStopPositionTime", value, via),
                         get("MP3PlayStopPositionTime", via))
    assert answers[2]["notifications"] == ["MP3PlayStopPositionTime"]
    assert answers[3]["value"]["date"] == pytest.approx(seconds * SECOND, abs=1e-9)


@pytest.mark.parametrize("via", VIAS)
def test_stop_position_overflow_keeps_the_argument_and_notifies_nothing(script, via):
    answers = script.run({"op": "create"}, put("MP3PlayStartPosition", 2147483647, via),
                         put("MP3PlayStopPosition", 100, via), get("MP3PlayStopPosition", via))
    assert automation_code(answers[2]) == 6
    assert answers[2]["error"]["message"] == "Overflow"
    assert "notifications" not in answers[2]
    assert answers[3]["value"] == {"i4": 100}


def test_stop_time_overflow_past_the_last_date(script):
    last = 2958465 + 86399 / 86400
    answers = script.run({"op": "create"}, put("MP3PlayStartPositionTime", {"date": last}),
                         put("MP3PlayStopPositionTime", {"date": 1.0}),
                         get("MP3PlayStopPositionTime"))
    assert automation_code(answers[2]) == 6
    assert "notifications" not in answers[2]
    assert answers[3]["value"] == {"date": 1.0}


@pytest.mark.parametrize("name,value,shown", [
    ("MP3SetPlayerPriority", 42, {"i4": 42}),
    ("MP3SetPlayerPriority", {"i4": 9}, {"i4": 9}),
    ("MP3SetOutputDevice", -1, {"i4": -1}),
    ("MP3SetOutputDevice", {"i2": 2}, {"i4": 2}),
    ("MP3PlayLong", True, {"bool": True}),
    ("MP3PlayLong", {"i4": 5}, {"bool": True}),
    ("MP3PlayLong", 0, {"bool": False}),
])
def test_settings_store_any_value(script, name, value, shown):
    answers = script.run({"op": "create"}, put(name, value), get(name))
    assert answers[1] == {"ok": True, "notifications": [name]}
    assert answers[2] == {"ok": True, "value": shown}


SETTABLE = [("MP3SetPlayerPriority", 5), ("MP3SetOutputDevice", 0), ("MP3PlayStartPosition", 0),
            ("MP3PlayStopPosition", 0), ("MP3PlayStartPositionTime", {"date": 0.0}),
            ("MP3PlayStopPositionTime", {"date": 0.0}), ("MP3PlayLong", False),
            ("MP3OutputPath", "0")]


@pytest.mark.parametrize("via", VIAS)
def test_every_let_notifies_once_by_its_own_name_even_when_nothing_changed(script, via):
    # Each value is the new instance's own default.
    answers = script.run({"op": "create"}, *[put(name, value, via) for name, value in SETTABLE])
    assert [a["notifications"] for a in answers[1:]] == [[name] for name, _ in SETTABLE]


def test_notification_also_when_the_rule_replaced_the_value(script):
    answers = script.run({"op": "create"}, put("MP3PlayStartPositionTime", {"date": -1.0}))
    assert answers[1]["notifications"] == ["MP3PlayStartPositionTime"]


READ_ONLY_DEFAULTS = [
    ("MP3GetFrequency", {"i4": 0}), ("MP3GetBitrate", {"i4": 0}), ("MP3GetPlayerMode", {"i2": 0}),
    ("MP3GetLayer", {"i2": 0}), ("MP3GetCurrentPos", {"i4": 0}), ("MP3GetLength", {"i4": 0}),
    ("MP3GetTimeLength", {"date": 0.0}), ("MP3GetTimePosition", {"date": 0.0}),
    ("MP3GetSliderPosition", {"i4": 0}), ("MP3Seekable", {"bool": False}),
    ("MP3GetStereoMode", {"bstr": "Stereo"}), ("MP3GetStereoModeLong", {"i4": 0}),
    ("MP3HasTaggedInfo", {"bool": False}), ("MP3SetPlayerPriority", {"i4": 5}),
    ("MP3SetOutputDevice", {"i4": 0}), ("MP3PlayLong", {"bool": False}),
]
TEXTS = ["MP3Title", "MP3Interpret", "MP3Album", "MP3Year", "MP3Comment"]


@pytest.mark.parametrize("via", VIAS)
def test_new_instance_defaults(script, via):
    answers = script.run({"op": "create", "mode": "new"},
                         *[get(name, via) for name, _ in READ_ONLY_DEFAULTS],
                         *[get(name, via) for name in TEXTS])
    values = [a["value"] for a in answers[1:]]
    assert values == [v for _, v in READ_ONLY_DEFAULTS] + [{"bstr": "0"}] * len(TEXTS)


def test_loaded_instance_has_empty_texts(script):
    answers = script.run({"op": "create", "mode": "load", "bag": {}},
                         *[get(name) for name in TEXTS])
    assert [a["value"] for a in answers[1:]] == [{"bstr": ""}] * len(TEXTS)


def test_gets_send_no_notification(script):
    answers = script.run({"op": "create"}, *[get(name) for name, _ in READ_ONLY_DEFAULTS])
    assert all("notifications" not in a for a in answers[1:])
