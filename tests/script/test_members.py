"""Members by name and by id, through dispatch and through the vtable."""

import json
import subprocess

import pytest

from conftest import TUNEBRIX, automation_code, error_kind

MEMBER_NOT_FOUND = 438


def all_members():
    out = subprocess.run([TUNEBRIX, "script"], input='{"op":"typelib"}\n', capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out)["typelib"]["interfaces"][0]["members"]


SAMPLE_VALUES = {"i2": {"i2": 1}, "i4": {"i4": 1}, "bstr": {"bstr": "x"}, "bool": {"bool": False},
                 "date": {"date": 0.0}, "sPriority": {"i4": 5}, "sOutput": {"i4": 0}}


def op_for(row, via):
    """The op that reaches this row, by its id."""
    if row["kind"] == "propget":
        return {"op": "get", "id": row["id"], "via": via}
    if row["kind"] == "propput":
        return {"op": "put", "id": row["id"], "via": via,
                "value": SAMPLE_VALUES[row["params"][0]["type"]]}
    return {"op": "call", "id": row["id"], "via": via,
            "args": [SAMPLE_VALUES[p["type"]] for p in row["params"]]}


@pytest.mark.parametrize("via", ["dispatch", "vtable"])
def test_every_member_is_reachable_by_id(script, via):
    """Every member answers as an Automation client sees it: with sample arguments of
    the declared types each one returns, its failures going through ReturnError."""
    rows = all_members()
    answers = script.run({"op": "create"}, *[op_for(r, via) for r in rows])[1:]
    for row, answer in zip(rows, answers):
        assert answer["ok"], (row["name"], answer)


@pytest.mark.parametrize("put_by,get_by", [
    ({"name": "MP3PlayStartPosition"}, {"id": 0x68030006}),
    ({"id": 0x68030006}, {"name": "mp3playstartposition"}),
    ({"name": "MP3PLAYSTARTPOSITION", "via": "vtable"}, {"id": 0x68030006}),
    ({"id": 0x68030006}, {"name": "MP3PlayStartPosition", "via": "vtable"}),
])
def test_put_and_get_by_name_or_id_reach_the_same_property(script, put_by, get_by):
    answers = script.run({"op": "create"}, {"op": "put", "value": 1234, **put_by},
                         {"op": "get", **get_by})
    assert answers[1]["ok"] is True
    assert answers[2] == {"ok": True, "value": {"i4": 1234}}


def test_priority_get_and_put_share_one_id(script):
    answers = script.run({"op": "create"},
                         {"op": "put", "id": 0x68030008, "value": {"i4": 3}},
                         {"op": "get", "id": 0x68030008, "via": "vtable"})
    assert answers[2]["value"] == {"i4": 3}


@pytest.mark.parametrize("via", ["dispatch", "vtable"])
def test_get_of_write_only_output_path_is_an_automation_error(script, via):
    answers = script.run({"op": "create"},
                         {"op": "put", "name": "MP3OutputPath", "value": "", "via": via},
                         {"op": "get", "name": "MP3OutputPath", "via": via})
    assert answers[1] == {"ok": True, "notifications": ["MP3OutputPath"]}
    assert automation_code(answers[2]) == MEMBER_NOT_FOUND


@pytest.mark.parametrize("via", ["dispatch", "vtable"])
def test_put_of_a_read_only_property_is_an_automation_error(script, via):
    answer = script.one({"op": "create"},
                        {"op": "put", "name": "MP3GetLength", "value": 5, "via": via})
    assert automation_code(answer) == MEMBER_NOT_FOUND
    assert "notifications" not in answer


def test_call_of_a_property_get_is_late_bound_only(script):
    answers = script.run({"op": "create"}, {"op": "call", "name": "MP3GetPlayerMode"},
                         {"op": "call", "name": "MP3GetPlayerMode", "via": "vtable"})
    assert answers[1] == {"ok": True, "value": {"i2": 0}}
    assert automation_code(answers[2]) == MEMBER_NOT_FOUND


@pytest.mark.parametrize("value,stored", [
    ({"i2": 7}, {"i4": 7}),
    ({"r8": 2.5}, {"i4": 2}),
    ({"r8": 3.5}, {"i4": 4}),
    ("42", {"i4": 42}),
    ({"bool": True}, {"i4": -1}),
])
def test_values_convert_to_the_declared_type(script, value, stored):
    answers = script.run({"op": "create"},
                         {"op": "put", "name": "MP3PlayStartPosition", "value": value},
                         {"op": "get", "name": "MP3PlayStartPosition"})
    assert answers[2]["value"] == stored


@pytest.mark.parametrize("value,code", [
    ({"r8": 2147483647.5}, 6),
    ("not a number", 13),
])
def test_value_that_does_not_convert_is_an_automation_error(script, value, code):
    answers = script.run({"op": "create"},
                         {"op": "put", "name": "MP3PlayStartPosition", "value": value},
                         {"op": "get", "name": "MP3PlayStartPosition"})
    assert automation_code(answers[1]) == code
    assert answers[2]["value"] == {"i4": 0}


def test_argument_count_errors_are_automation_errors(script):
    answers = script.run({"op": "create"},
                         {"op": "call", "name": "MP3SetTitle", "args": ["a.mp3"]},
                         {"op": "call", "name": "MP3Seek", "args": [1, 2]},
                         {"op": "call", "name": "MP3SetWaveVolume", "args": [40000, 1]})
    assert [automation_code(a) for a in answers[1:]] == [449, 450, 6]


def test_failing_member_reports_once_returns_success_and_gives_back_its_argument(script):
    answer = script.one({"op": "create"},
                        {"op": "call", "name": "MP3Open", "args": ["/no/such/file.mp3"]})
    assert answer["ok"] is True
    assert answer["byref"] == [{"bstr": "/no/such/file.mp3"}]
    assert answer["events"] == [{"event": "ReturnError",
                                 "args": [{"i4": 22001}, {"bstr": "Invalid MP3 file"}],
                                 "file": "/no/such/file.mp3", "reason": "the file does not exist"}]


def test_search_start_directory_comes_back_with_a_backslash(script, tmp_path):
    (tmp_path / "empty").mkdir()
    answer = script.one({"op": "create"},
                        {"op": "call", "name": "MP3GetAllFiles",
                         "args": [str(tmp_path / "empty")]})
    assert answer["byref"] == [{"bstr": str(tmp_path / "empty") + "\\"}]
    assert answer["value"] == {"collection": []}


def test_omitted_optional_argument_has_no_byref_entry(script, tmp_path):
    # Without a start directory the search covers every drive: one empty one here.
    (tmp_path / "drive").mkdir()
    script.env["TUNEBRIX_DRIVES"] = "C=" + str(tmp_path / "drive")
    answer = script.one({"op": "create"},
                        {"op": "call", "name": "MP3GetAllFiles", "args": []})
    assert "byref" not in answer
    assert answer["value"] == {"collection": []}
