"""Lines in, one answer per line out, errors that leave the host going, exit status."""

import json
import subprocess

import pytest

from conftest import TUNEBRIX, error_kind

TEN_MB = 10 * 1024 * 1024

PROTOCOL_ERRORS = [
    "not json",
    '{"op": "get", "name": "MP3Title"',
    "[1, 2]",
    '"get"',
    '{"name": "MP3Title"}',
    '{"op": 5}',
    '{"op": "fly"}',
    '{"op": "get", "name": "MP3Rewind"}',
    '{"op": "get", "id": 42}',
    '{"op": "get", "name": "MP3Title", "id": 1745027089}',
    '{"op": "get", "name": "MP3Title", "instance": "other"}',
    '{"op": "get", "name": "MP3Title", "via": "iunknown"}',
    '{"op": "put", "name": "MP3PlayLong"}',
    '{"op": "put", "name": "MP3PlayLong", "value": {"boolean": true}}',
    '{"op": "put", "name": "MP3PlayLong", "value": null}',
    '{"op": "put", "name": "MP3PlayStopPosition", "value": {"i4": 2147483648}}',
    '{"op": "put", "name": "MP3PlayStartPositionTime", "value": {"time": "24:61:00"}}',
    '{"op": "call", "name": "MP3Seek", "args": 5}',
    '{"op": "call", "name": "MP3Seek", "args": [[5]]}',
    '{"op": "create"}',
    '{"op": "create", "instance": "b", "mode": "old"}',
    '{"op": "create", "instance": "b", "mode": "new", "bag": {}}',
    '{"op": "create", "instance": "b", "mode": "load", "bag": []}',
    '{"op": "create", "instance": "b", "size_px": [10]}',
    '{"op": "create", "instance": "b", "dpi": [0, 96]}',
    '{"op": "resize", "px": ["a", 1]}',
    '{"op": "resize"}',
    '{"op": "pump", "ms": -5}',
    '{"op": "pump", "ms": "5"}',
    '{"op": "wait", "event": "Finished", "timeout_ms": 1}',
    '{"op": "wait", "event": "PlayFinished"}',
    '{"op": "on", "event": "PlayFinished", "do": {"op": "typelib"}}',
    '{"op": "on", "event": "PlayFinished", "do": [{"op": "jump"}]}',
    '{"op": "on", "event": "PlaymodeChanged", "set_args": [1]}',
    '{"op": "on", "event": "ReturnError", "set_args": ["not a number"]}',
    '{"op": "off", "event": "Nothing"}',
    '{"op": "post", "after_ms": 10}',
    '{"op": "post", "after_ms": -1, "do": []}',
    '{"op": "advise", "instance": "nobody"}',
    '{"op": "destroy", "instance": "nobody"}',
    '{"op": "get", "name": "MP3Title", "instance": 7}',
    '{"op": "pump", "ms": 0, "instance": 7}',
    '{"op": "post", "do": [], "instance": ["main"]}',
    '{"op": "typelib", "instance": null}',
    "x" * TEN_MB,
    '{"op": "fl' + "y" * TEN_MB + '"}',
    '{"op": "typelib", "x": "' + "a" * TEN_MB,
    "[" * 100000 + "]" * 100000,
    '{"op": "put", "name": "MP3PlayLong", "value": ' + "[" * 100000 + "]" * 100000 + "}",
    '{"op": "on", "event": "PlayFinished", "do": [{"op": "typelib", "x": '
    + "{\"a\": " * 100000 + "0" + "}" * 100000 + "}]}",
]


@pytest.mark.parametrize("line", PROTOCOL_ERRORS, ids=lambda line: line[:60])
def test_malformed_line_is_a_protocol_error_and_the_host_carries_on(script, line):
    answers = script.run({"op": "create"}, line, {"op": "get", "name": "MP3Title"})
    assert error_kind(answers[1]) == "protocol"
    assert answers[1]["error"]["message"]
    assert answers[2] == {"ok": True, "value": {"bstr": "0"}}


def test_blank_and_white_space_lines_have_no_answer(script):
    answers = script.run("", {"op": "create"}, "   ", "\t", {"op": "get", "name": "MP3Year"}, "")
    assert answers[1] == {"ok": True, "value": {"bstr": "0"}}


def test_each_answer_is_written_before_the_next_line_is_read():
    proc = subprocess.Popen([TUNEBRIX, "script"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    try:
        for _ in range(3):
            proc.stdin.write('{"op": "typelib"}\n')
            proc.stdin.flush()
            assert json.loads(proc.stdout.readline())["typelib"]["version"] == "1.0"
    finally:
        proc.stdin.close()
        assert proc.wait(timeout=30) == 0
        proc.stdout.close()


def test_end_of_input_destroys_live_instances_silently(script):
    proc = script.process(["script"], '{"op":"create"}\n{"op":"create","instance":"b"}\n')
    assert proc.returncode == 0
    assert len(proc.stdout.splitlines()) == 2


def test_script_from_a_file(script, tmp_path):
    path = tmp_path / "ops.jsonl"
    path.write_text('{"op":"create"}\n\n{"op":"get","name":"MP3Album"}\n')
    proc = script.process(["script", str(path)], "")
    assert proc.returncode == 0, proc.stderr
    answers = [json.loads(line) for line in proc.stdout.splitlines()]
    assert answers[1] == {"ok": True, "value": {"bstr": "0"}}


@pytest.mark.parametrize("name", ["missing.jsonl", "."])
def test_unreadable_file_exits_with_2(script, tmp_path, name):
    proc = script.process(["script", str(tmp_path / name)], "")
    assert proc.returncode == 2
    assert proc.stdout == ""
    assert proc.stderr


def test_nothing_but_answers_on_standard_output(script):
    proc = script.process(["script"], '{"op":"create"}\n{"op":"destroy"}\n{"op":"pump","ms":400}\n')
    assert proc.returncode == 0
    assert [set(json.loads(line)) >= {"ok"} for line in proc.stdout.splitlines()] == [True] * 3


@pytest.mark.parametrize("args", [[], ["fly"], ["typelib", "--xml"], ["script", "a", "b"]])
def test_command_line_misuse_exits_with_2(script, args):
    assert script.process(args, "").returncode == 2
