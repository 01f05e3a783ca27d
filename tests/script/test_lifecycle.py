"""create, resize, save, destroy: the container's side of the control's life."""

import pytest

from conftest import DESTRUCTION_FAILED, automation_code, creation_events, error_kind

DEFAULTS = {"MP3SetPlayerPriority": {"i4": 5}, "MP3SetOutputDevice": {"i4": 0},
            "MP3PlayStartPosition": {"i4": 0}, "MP3PlayStopPosition": {"i4": 0},
            "MP3PlayStartPositionTime": {"date": 0.0}, "MP3PlayStopPositionTime": {"date": 0.0},
            "MP3PlayLong": {"bool": False}}


def get(name, instance="main"):
    return {"op": "get", "name": name, "instance": instance}


def test_create_answers_its_instance_and_reports_creation(script):
    answer = script.one({"op": "create", "mode": "new", "instance": "deck"})
    assert answer["ok"] is True
    assert answer["instance"] == "deck"
    creation_events(answer)


@pytest.mark.parametrize("dpi,px,twips", [
    ([96, 96], [48, 48], [720, 720]),
    ([120, 120], [48, 48], [576, 576]),
    ([96, 120], [48, 48], [720, 576]),
])
@pytest.mark.parametrize("ask", [[200, 100], [48, 48], [1, 1], [0, 0]])
def test_any_size_asked_ends_at_48_by_48_pixels(script, dpi, px, twips, ask):
    answer = script.one({"op": "create", "dpi": dpi, "size_px": [300, 20]},
                        {"op": "resize", "px": ask})
    assert answer == {"ok": True, "px": px, "twips": twips}


def test_create_sizes_the_control_even_at_its_design_size(script):
    # 107 x 106 pixels is the design extent itself: the container still sizes the control.
    answers = script.run({"op": "create", "size_px": [107, 106]},
                         {"op": "create", "instance": "b"},
                         {"op": "resize", "px": [48, 48]},
                         {"op": "resize", "px": [48, 48], "instance": "b"})
    assert answers[2]["twips"] == [720, 720]
    assert answers[3]["twips"] == [720, 720]


def test_save_of_a_new_instance_writes_an_empty_bag(script):
    assert script.one({"op": "create"}, {"op": "save"}) == {"ok": True, "bag": {}}


def test_save_writes_what_differs_from_the_defaults_typed(script):
    answer = script.one({"op": "create"},
                        {"op": "put", "name": "MP3SetPlayerPriority", "value": 3},
                        {"op": "put", "name": "MP3PlayLong", "value": True},
                        {"op": "put", "name": "MP3PlayStopPositionTime",
                         "value": {"time": "00:00:10"}},
                        {"op": "put", "name": "MP3OutputPath", "value": "/tmp/out.wav"},
                        {"op": "save"})
    assert list(answer["bag"]) == ["MP3SetPlayerPriority", "MP3PlayStopPositionTime",
                                   "MP3PlayLong"]
    assert answer["bag"]["MP3SetPlayerPriority"] == {"i4": 3}
    assert answer["bag"]["MP3PlayLong"] == {"bool": True}
    assert answer["bag"]["MP3PlayStopPositionTime"]["date"] == pytest.approx(10 / 86400)


def test_saved_bag_loads_back(script):
    saved = script.one({"op": "create"},
                       {"op": "put", "name": "MP3SetOutputDevice", "value": 2},
                       {"op": "put", "name": "MP3PlayStartPosition", "value": 700},
                       {"op": "save"})["bag"]
    answers = script.run({"op": "create", "mode": "load", "bag": saved},
                         *[get(name) for name in DEFAULTS], {"op": "save"})
    values = dict(zip(DEFAULTS, (a["value"] for a in answers[1:-1])))
    assert values == {**DEFAULTS, "MP3SetOutputDevice": {"i4": 2},
                      "MP3PlayStartPosition": {"i4": 700}}
    assert answers[-1]["bag"] == saved


@pytest.mark.parametrize("bag", [None, {}])
def test_load_of_an_empty_bag_gives_the_defaults(script, bag):
    create = {"op": "create", "mode": "load"}
    if bag is not None:
        create["bag"] = bag
    answers = script.run(create, *[get(name) for name in DEFAULTS])
    assert dict(zip(DEFAULTS, (a["value"] for a in answers[1:]))) == DEFAULTS


def test_load_skips_the_rules_and_sends_no_notification(script):
    answers = script.run({"op": "create", "mode": "load",
                          "bag": {"MP3PlayStopPosition": 100, "MP3PlayStartPosition": 500,
                                  "MP3PlayStartPositionTime": {"date": -0.5},
                                  "MP3PlayLong": {"i2": 1}}},
                         get("MP3PlayStopPosition"), get("MP3PlayStartPosition"),
                         get("MP3PlayStartPositionTime"), get("MP3PlayLong"))
    assert "notifications" not in answers[0]
    assert [a["value"] for a in answers[1:]] == [{"i4": 100}, {"i4": 500}, {"date": -0.5},
                                                 {"bool": True}]


def test_load_stops_at_a_value_that_does_not_convert(script):
    answers = script.run({"op": "create", "mode": "load",
                          "bag": {"MP3SetPlayerPriority": 3, "MP3SetOutputDevice": "speakers",
                                  "MP3PlayStartPosition": 7}},
                         get("MP3SetPlayerPriority"), get("MP3PlayStartPosition"))
    assert automation_code(answers[0]) == 13
    # Entries before the bad one are stored, the later ones are not.
    assert [a["value"] for a in answers[1:]] == [{"i4": 3}, {"i4": 0}]


def test_output_path_is_not_saved(script):
    answer = script.one({"op": "create"},
                        {"op": "put", "name": "MP3OutputPath", "value": "/tmp/a.wav"},
                        {"op": "save"})
    assert answer["bag"] == {}


def test_destroy_releases_the_instance(script):
    answers = script.run({"op": "create"}, {"op": "destroy"}, get("MP3Title"),
                         {"op": "create"}, get("MP3Title"))
    assert answers[1]["ok"] is True
    assert answers[1].get("events", []) in ([], [DESTRUCTION_FAILED])
    assert error_kind(answers[2]) == "protocol"
    assert answers[4]["value"] == {"bstr": "0"}
