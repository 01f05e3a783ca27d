"""The README's main job: the example session runs and answers as documented."""

import json

from conftest import ROOT, automation_code, creation_events


def test_properties_example(script):
    path = ROOT / "examples" / "properties.jsonl"
    proc = script.process(["script", str(path)], "")
    assert proc.returncode == 0, proc.stderr
    ops = [json.loads(line) for line in path.read_text().splitlines() if line.strip()]
    answers = [json.loads(line) for line in proc.stdout.splitlines()]
    assert len(answers) == len(ops)
    creation_events(answers[0])
    by_op = {json.dumps(op): answer for op, answer in zip(ops, answers)}
    stop = '{"op": "get", "name": "MP3PlayStopPosition"}'
    assert by_op[stop]["value"] == {"i4": 501}
    output_path = '{"op": "get", "name": "MP3OutputPath"}'
    assert automation_code(by_op[output_path]) == 438
    assert all(a["ok"] for op, a in by_op.items() if op != output_path)
