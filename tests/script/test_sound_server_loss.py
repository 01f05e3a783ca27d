"""The sound server goes away in the middle of playback (killed outright).

The control runs in one `tunebrix script` process, answered line by line, with
a private server of its own that the test kills while a file plays. Playback
ends as a failure (22003 before PlayFinished), the mixer's reports follow the
machine without sound, nothing hangs, and a server started again at the same
address serves the next play.

Needs a working engine; skips where creation reports that it has none.
"""

import json
import os
import selectors
import subprocess
import time

import pytest

from conftest import CREATION_FAILED, TUNEBRIX, PrivateServer
from media import make_mp3

CANNOT_PLAY = {"event": "ReturnError", "args": [{"i4": 22003}, {"bstr": "Can not play MP3 file"}]}
NO_SPEAKER_CONTROL = {"event": "ReturnError",
                      "args": [{"i4": 22008}, {"bstr": "Unable to get speaker control"}]}
PLAY_FINISHED = {"event": "PlayFinished"}
MODE_CHANGED = {"event": "PlaymodeChanged"}
# Far beyond any op's own time-out: only a hang reaches it.
ANSWER_TIMEOUT_S = 60


class Session:
    """One script host, asked one op at a time."""

    def __init__(self, env):
        self.proc = subprocess.Popen([TUNEBRIX, "script"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, env=env)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.proc.stdout, selectors.EVENT_READ)

    def ask(self, op):
        self.proc.stdin.write(json.dumps(op) + "\n")
        self.proc.stdin.flush()
        if not self.selector.select(ANSWER_TIMEOUT_S):
            self.proc.kill()
            pytest.fail(f"no answer to {op}: the host hangs")
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        return self.proc.wait(ANSWER_TIMEOUT_S)


@pytest.fixture
def server(tmp_path):
    server = PrivateServer(tmp_path / "pulse")
    yield server
    server.stop()


def test_server_killed_while_playing(tmp_path, server):
    mp3 = make_mp3(tmp_path / "long.mp3", seconds=20.0)
    system = tmp_path / "system"
    system.mkdir(mode=0o755)
    address = server.start()
    session = Session(dict(os.environ, TUNEBRIX_SYSTEM_DIR=str(system), PULSE_SERVER=address))
    try:
        created = session.ask({"op": "create"})
        if CREATION_FAILED in created.get("events", []):
            pytest.skip("no working engine: " + json.dumps(created))
        assert session.ask({"op": "call", "name": "MP3GetVolume"}).get("events", []) == []
        opened = session.ask({"op": "call", "name": "MP3Open", "args": [str(mp3)]})
        assert opened.get("events", []) == []
        assert session.ask({"op": "call", "name": "MP3Play"}).get("events", []) == []
        playing = session.ask({"op": "wait", "event": "PlaymodeChanged", "timeout_ms": 5000})
        assert playing["ok"], playing
        assert session.ask({"op": "get", "name": "MP3GetPlayerMode"})["value"] == {"i2": 3}

        server.kill()
        # Before the next poll the control still holds mode 3, so the level
        # is asked of the mixer, whose calls now fail.
        volume = session.ask({"op": "call", "name": "MP3GetVolume"})
        assert (volume["value"], volume.get("events", [])) == ({"i4": 0}, [NO_SPEAKER_CONTROL])

        # Playback ends by itself, but as a failure: the poll that sees it
        # raises 22003 first, then both events of an end, and the engine is
        # back at an open file.
        ended = session.ask({"op": "wait", "event": "PlayFinished", "timeout_ms": 15000})
        assert ended["ok"], ended
        assert ended["events"][-3:] == [CANNOT_PLAY, PLAY_FINISHED, MODE_CHANGED]
        assert session.ask({"op": "pump", "ms": 800})["events"] == [MODE_CHANGED]
        assert session.ask({"op": "get", "name": "MP3GetPlayerMode"})["value"] == {"i2": 1}

        # Without a server: the documented answers, at once.
        assert session.ask({"op": "call", "name": "MP3Play"})["events"] == [CANNOT_PLAY]
        assert session.ask({"op": "get", "name": "MP3GetWaveVolumeLeft"})["value"] == {"i4": 0}
        assert session.ask({"op": "call", "name": "MP3SetSpeakerVolume",
                            "args": [{"i4": 50}]}).get("events", []) == []
        assert session.ask({"op": "get", "name": "MP3GetPlayerMode"})["value"] == {"i2": 1}

        # The server is back at its address: the next play is heard again.
        assert server.start() == address
        assert session.ask({"op": "call", "name": "MP3Play"}).get("events", []) == []
        again = session.ask({"op": "wait", "event": "PlaymodeChanged", "timeout_ms": 5000})
        assert again["ok"], again
        assert session.ask({"op": "get", "name": "MP3GetPlayerMode"})["value"] == {"i2": 3}
        assert session.ask({"op": "call", "name": "MP3Close"}).get("events", []) == []
    finally:
        assert session.close() == 0
