"""The typelib op and the plain table of `tunebrix typelib`."""

import json
import subprocess

import pytest

from conftest import TUNEBRIX

PLAYER_MEMBER_COUNT = 56


@pytest.fixture(scope="module")
def typelib():
    out = subprocess.run([TUNEBRIX, "script"], input='{"op":"typelib"}\n', capture_output=True,
                         text=True, check=True).stdout
    answer = json.loads(out)
    assert answer["ok"] is True
    return answer["typelib"]


def members(typelib, interface):
    [found] = [i for i in typelib["interfaces"] if i["name"] == interface]
    return found["members"]


def test_library_header(typelib):
    assert typelib["name"] == "TunebrixControl"
    assert typelib["version"] == "1.0"
    assert typelib["lcid"] == 1033
    assert [i["name"] for i in typelib["interfaces"]] == ["_TunebrixPlayer", "__TunebrixPlayer"]


def test_player_members_in_slot_order_with_plain_integer_ids(typelib):
    rows = members(typelib, "_TunebrixPlayer")
    assert len(rows) == PLAYER_MEMBER_COUNT
    assert [r["slot"] for r in rows] == list(range(1, PLAYER_MEMBER_COUNT + 1))
    assert all(type(r["id"]) is int for r in rows)
    assert rows[0] == {"slot": 1, "name": "MP3Open", "kind": "method", "id": 0x6003001E,
                       "params": [{"name": "mp3Path", "type": "bstr", "byref": True,
                                   "optional": False}],
                       "result": None}
    assert rows[0]["id"] == 1610809374


@pytest.mark.parametrize("slot,name,kind,member_id,result", [
    (7, "MP3GetFrequency", "propget", 0x6803001D, "i4"),
    (9, "MP3GetPlayerMode", "propget", 0x6803001B, "i2"),
    (13, "MP3GetTimeLength", "propget", 0x68030017, "date"),
    (16, "MP3Seekable", "propget", 0x68030014, "bool"),
    (24, "MP3OutputPath", "propput", 0x6803000D, None),
    (29, "MP3SetPlayerPriority", "propget", 0x68030008, "sPriority"),
    (30, "MP3SetPlayerPriority", "propput", 0x68030008, None),
    (31, "MP3SetOutputDevice", "propget", 0x68030007, "sOutput"),
    (45, "MP3GetVolume", "method", 0x60030032, "i4"),
    (47, "MP3GetAllFiles", "method", 0x60030039, "collection"),
    (50, "MP3GetSpeakerVolume", "method", 0x6003003C, "i2"),
])
def test_member_rows(typelib, slot, name, kind, member_id, result):
    row = members(typelib, "_TunebrixPlayer")[slot - 1]
    assert (row["name"], row["kind"], row["id"], row["result"]) == (name, kind, member_id, result)


def test_parameters_carry_names_types_and_passing(typelib):
    rows = {r["slot"]: r for r in members(typelib, "_TunebrixPlayer")}
    assert rows[47]["params"] == [{"name": "startDirectory", "type": "bstr", "byref": True,
                                   "optional": True}]
    assert rows[43]["params"] == [
        {"name": "leftChannelVolume", "type": "i2", "byref": True, "optional": False},
        {"name": "rightChannelVolume", "type": "i2", "byref": True, "optional": False}]
    assert [p["name"] for p in rows[56]["params"]] == ["mp3File", "comment"]
    # A put takes its value by value.
    assert rows[42]["params"] == [{"name": "New_MP3PlayLong", "type": "bool", "byref": False,
                                   "optional": False}]


# Every property put of the interface and the name of its value parameter.
PUT_PARAMETER_NAMES = {
    24: ("MP3OutputPath", "New_outPath"),
    30: ("MP3SetPlayerPriority", "New_SetPlayerPriority"),
    32: ("MP3SetOutputDevice", "New_SetOutputDevice"),
    34: ("MP3PlayStartPosition", "New_MP3PlayStartPosition"),
    36: ("MP3PlayStopPosition", "New_MP3PlayStopPosition"),
    38: ("MP3PlayStartPositionTime", "New_MP3PlayStartPositionTime"),
    40: ("MP3PlayStopPositionTime", "New_MP3PlayStopPositionTime"),
    42: ("MP3PlayLong", "New_MP3PlayLong"),
}


def test_every_put_names_its_value_parameter(typelib, script):
    puts = {r["slot"]: (r["name"], [p["name"] for p in r["params"]])
            for r in members(typelib, "_TunebrixPlayer") if r["kind"] == "propput"}
    assert puts == {slot: (name, [param]) for slot, (name, param) in PUT_PARAMETER_NAMES.items()}
    table = script.process(["typelib"], "").stdout
    idl = script.process(["typelib", "--idl"], "").stdout
    for name, param in PUT_PARAMETER_NAMES.values():
        assert f" {param}\n" in table, param
        assert f" {param});\n" in idl, param
    assert " value" not in table and " value)" not in idl


def test_write_only_output_path_has_no_get(typelib):
    rows = [r for r in members(typelib, "_TunebrixPlayer") if r["name"] == "MP3OutputPath"]
    assert [r["kind"] for r in rows] == ["propput"]


def test_events_are_methods_without_results(typelib):
    rows = members(typelib, "__TunebrixPlayer")
    assert [(r["name"], r["id"], r["kind"], r["result"]) for r in rows] == [
        ("ReturnError", 1, "method", None), ("PlaymodeChanged", 2, "method", None),
        ("PlayFinished", 3, "method", None)]
    assert rows[0]["params"] == [
        {"name": "errLong", "type": "i4", "byref": True, "optional": False},
        {"name": "errDescription", "type": "bstr", "byref": True, "optional": False}]


def test_enumerations(typelib):
    assert typelib["enums"] == [
        {"name": "sPriority", "values": {"Idle": 0, "Lowest": 1, "BelowNormal": 2, "Normal": 3,
                                         "AboveNormal": 4, "Highest": 5, "TimeCritical": 6}},
        {"name": "sOutput", "values": {"WaveMapper": 0, "DirectSound": 1, "PCMfile": 2}}]


def test_plain_table_lists_every_member(script):
    proc = script.process(["typelib"], "")
    assert proc.returncode == 0
    assert "0x6003001E" in proc.stdout and "MP3SetComment" in proc.stdout
    idl = script.process(["typelib", "--idl"], "").stdout
    # The interface's members return HRESULT; the events of the dispatch-only
    # interface are declared void.
    assert idl.count("HRESULT ") == PLAYER_MEMBER_COUNT
    assert idl.count("void ") == 3
    assert "id(0x6003001E)" in idl and 'helpstring("TunebrixControl")' in idl
