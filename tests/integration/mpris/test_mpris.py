"""tunebrix-player as an MPRIS 2 player on a private session bus: playerctl
and gdbus read its status and the playing file's metadata (an ID3v2-only
tag, its cover), pause, seek and skip, and a watching client hears the
PropertiesChanged and Seeked signals; a second start of the program hands
its file to the running one."""

import os
import pathlib
import shutil
import subprocess
import sys
import threading
import time

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tests" / "script"))  # media.py: files made by sox and lame
from media import make_mp3  # noqa: E402

PLAYER = os.environ.get("TUNEBRIX_PLAYER", str(ROOT / "build" / "bin" / "tunebrix-player"))
NAME = "org.mpris.MediaPlayer2.tunebrix"
PATH = "/org/mpris/MediaPlayer2"

pytestmark = pytest.mark.skipif(
    not all(shutil.which(t) for t in ("dbus-daemon", "playerctl", "gdbus")),
    reason="needs dbus-daemon, playerctl and gdbus")


def tag(mp3, title, artist, album=None, cover=None):
    from mutagen.id3 import APIC, ID3, TALB, TIT2, TPE1
    frames = ID3()
    frames.add(TIT2(encoding=3, text=title))
    frames.add(TPE1(encoding=3, text=artist))
    if album:
        frames.add(TALB(encoding=3, text=album))
    if cover:
        frames.add(APIC(encoding=3, mime="image/png", type=3, desc="", data=cover))
    frames.save(mp3, v2_version=4)
    return mp3


def wait_for(check, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    return check()


@pytest.fixture
def session(tmp_path):
    """A private session bus, and the environment for programs on it."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    system = tmp_path / "system"
    system.mkdir(mode=0o755)
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, QT_QPA_PLATFORM="offscreen",
               TUNEBRIX_SYSTEM_DIR=str(system), XDG_CACHE_HOME=str(tmp_path / "cache"),
               XDG_CONFIG_HOME=str(tmp_path / "config"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    yield env
    bus.terminate()
    bus.wait(5)


class Monitor:
    """gdbus monitor on the player's name: the signals a client hears."""

    def __init__(self, env):
        # Line-buffered, so that each signal arrives when it is sent.
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "gdbus", "monitor", "--session", "--dest", NAME], env=env,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def heard(self, text, timeout=5.0):
        return wait_for(lambda: any(text in line for line in self.lines), timeout)

    def stop(self):
        self.process.terminate()
        self.process.wait(5)


def run(env, *args):
    return subprocess.run(list(args), capture_output=True, text=True, env=env, timeout=20)


def playerctl(env, *args):
    return run(env, "playerctl", "-p", "tunebrix", *args).stdout.strip()


def gdbus_get(env, interface, prop):
    return run(env, "gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
               "--method", "org.freedesktop.DBus.Properties.Get", interface, prop).stdout.strip()


def test_playerctl_and_gdbus_drive_the_queue(session, tmp_path):
    cover = b"\x89PNG\r\n\x1a\n" + bytes(40)
    first = tag(make_mp3(tmp_path / "01.mp3", seconds=6.0), "Alpha", "Band", "Tones", cover)
    second = tag(make_mp3(tmp_path / "02.mp3", seconds=6.0), "Beta", "Band")
    later = tag(make_mp3(tmp_path / "03.mp3", seconds=2.0), "Gamma", "Other")
    player = subprocess.Popen([PLAYER, first, second, "--settings", tmp_path / "settings.json"],
                              env=session, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    monitor = Monitor(session)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        metadata = playerctl(session, "metadata", "--format",
                             "{{title}}|{{artist}}|{{album}}|{{mpris:length}}|{{xesam:url}}")
        title, artist, album, length, url = metadata.split("|")
        assert (title, artist, album, url) == ("Alpha", "Band", "Tones", first.as_uri())
        assert abs(int(length) - 6_000_000) < 100_000
        art = playerctl(session, "metadata", "mpris:artUrl")
        assert pathlib.Path(art.removeprefix("file://")).read_bytes() == cover

        assert "'Tunebrix Player'" in gdbus_get(session, "org.mpris.MediaPlayer2", "Identity")
        assert "['audio/mpeg']" in gdbus_get(session, "org.mpris.MediaPlayer2",
                                             "SupportedMimeTypes")
        assert "true" in gdbus_get(session, "org.mpris.MediaPlayer2.Player", "CanGoNext")

        run(session, "playerctl", "-p", "tunebrix", "position", "4")
        assert wait_for(lambda: 3.9 <= float(playerctl(session, "position") or 0) < 5)
        assert monitor.heard(".Seeked (int64 4")
        run(session, "playerctl", "-p", "tunebrix", "play-pause")
        assert wait_for(lambda: playerctl(session, "status") == "Paused")
        assert monitor.heard("'PlaybackStatus': <'Paused'>")
        run(session, "playerctl", "-p", "tunebrix", "play-pause")
        assert wait_for(lambda: playerctl(session, "status") == "Playing")

        run(session, "playerctl", "-p", "tunebrix", "next")
        assert wait_for(lambda: playerctl(session, "metadata", "title") == "Beta")
        assert monitor.heard("'xesam:title': <'Beta'>")
        assert playerctl(session, "metadata", "mpris:artUrl") == ""
        assert "false" in gdbus_get(session, "org.mpris.MediaPlayer2.Player", "CanGoNext")

        # A second start hands its file over and leaves at once.
        second_start = run(session, PLAYER, later, "--settings", tmp_path / "other.json")
        assert second_start.returncode == 0, second_start.stdout + second_start.stderr
        assert monitor.heard("{'CanGoNext': <true>}")
        assert playerctl(session, "metadata", "title") == "Beta"  # the playing file plays on
        # OpenUri plays at once; at the end of that file the queue stops.
        run(session, "gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
            "--method", "org.mpris.MediaPlayer2.Player.OpenUri", later.as_uri())
        assert wait_for(lambda: playerctl(session, "metadata", "title") == "Gamma")
        assert monitor.heard("'PlaybackStatus': <'Stopped'>", timeout=8)
        # Asked at once, before the control's next poll: the play is there,
        # and a pause right after it pauses it.
        run(session, "playerctl", "-p", "tunebrix", "play")
        assert playerctl(session, "status") == "Playing"
        run(session, "playerctl", "-p", "tunebrix", "pause")
        assert wait_for(lambda: playerctl(session, "status") == "Paused")

        run(session, "gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
            "--method", "org.mpris.MediaPlayer2.Quit")
        assert player.wait(10) == 0
    finally:
        if player.poll() is None:
            player.kill()
        monitor.stop()


def test_volume_reads_back_what_a_client_set(session, tmp_path):
    """A client that reads the volume and sets it again (as every volume key
    does) keeps it: 0.4 reads 0.4, and full volume comes back."""
    song = make_mp3(tmp_path / "song.mp3", seconds=6.0)
    player = subprocess.Popen([PLAYER, song, "--settings", tmp_path / "settings.json"],
                              env=session, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        for volume in (0.4, 1.0, 0.7):
            run(session, "playerctl", "-p", "tunebrix", "volume", str(volume))
            assert wait_for(lambda: abs(float(playerctl(session, "volume") or -1) - volume) <= 0.02), \
                (volume, playerctl(session, "volume"))
        # A step down from what was read, as a volume key takes it.
        run(session, "playerctl", "-p", "tunebrix", "volume", "0.1-")
        assert wait_for(lambda: abs(float(playerctl(session, "volume") or -1) - 0.6) <= 0.02)
        # The server gives the volume to the next stream of this name: full
        # again, for the tests that listen to what plays.
        run(session, "playerctl", "-p", "tunebrix", "volume", "1.0")
        assert wait_for(lambda: abs(float(playerctl(session, "volume") or -1) - 1.0) <= 0.02)
    finally:
        player.kill()
        player.wait(5)


def start_player(env, settings, *files):
    return subprocess.Popen([PLAYER, *files, "--settings", settings], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def quit_player(env, player):
    run(env, "gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
        "--method", "org.mpris.MediaPlayer2.Quit")
    assert player.wait(10) == 0


def can_go_next(env):
    return "true" in gdbus_get(env, "org.mpris.MediaPlayer2.Player", "CanGoNext")


def test_pause_right_after_play_pauses_every_time(session, tmp_path):
    """The control's pause flag counts calls: a stop while paused leaves it
    set. Each pause after a stop and a play still pauses."""
    song = make_mp3(tmp_path / "song.mp3", seconds=6.0)
    player = start_player(session, tmp_path / "settings.json", song)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        for attempt in range(4):
            run(session, "playerctl", "-p", "tunebrix", "stop")
            assert playerctl(session, "status") == "Stopped", attempt
            run(session, "playerctl", "-p", "tunebrix", "play")
            run(session, "playerctl", "-p", "tunebrix", "pause")
            assert playerctl(session, "status") == "Paused", attempt
            # The control's own mode agrees once it has polled the engine.
            assert wait_for(lambda: "Paused" in gdbus_get(
                session, "org.mpris.MediaPlayer2.Player", "PlaybackStatus")), attempt
        quit_player(session, player)
    finally:
        if player.poll() is None:
            player.kill()


def test_loop_status_reads_back_and_a_repeated_track_plays_again(session, tmp_path):
    first = tag(make_mp3(tmp_path / "01.mp3", seconds=4.0), "Alpha", "Band")
    second = tag(make_mp3(tmp_path / "02.mp3", seconds=6.0), "Beta", "Band")
    player = start_player(session, tmp_path / "settings.json", first, second)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        for status in ("Track", "Playlist", "None", "Track"):
            run(session, "playerctl", "-p", "tunebrix", "loop", status)
            assert playerctl(session, "loop") == status
        # Track: at its end the file starts again; the queue does not move on.
        seen = []  # (title, position) at each look

        def played_again():
            seen.append((playerctl(session, "metadata", "title"),
                         float(playerctl(session, "position") or 0)))
            return (any(position > 3.0 for _, position in seen) and seen[-1][1] < 1.0 and
                    playerctl(session, "status") == "Playing")
        assert wait_for(played_again)
        assert {title for title, _ in seen} == {"Alpha"}
        # None again: at its end the next file plays.
        run(session, "playerctl", "-p", "tunebrix", "loop", "None")
        assert wait_for(lambda: playerctl(session, "metadata", "title") == "Beta")
        quit_player(session, player)
    finally:
        if player.poll() is None:
            player.kill()


def test_shuffle_says_when_every_track_has_played(session, tmp_path):
    """Without repeat a shuffle ends when each file has had its turn, and
    CanGoNext says so; repeating the queue starts a new shuffled round."""
    files = [tag(make_mp3(tmp_path / f"{n}.mp3", seconds=8.0), title, "Band")
             for n, title in enumerate(("Alpha", "Beta", "Gamma"))]
    player = start_player(session, tmp_path / "settings.json", *files)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        run(session, "playerctl", "-p", "tunebrix", "shuffle", "On")
        assert playerctl(session, "shuffle") == "On"
        played = [playerctl(session, "metadata", "title")]
        for _ in range(2):
            assert can_go_next(session)
            run(session, "playerctl", "-p", "tunebrix", "next")
            assert wait_for(lambda: playerctl(session, "metadata", "title") not in played)
            played.append(playerctl(session, "metadata", "title"))
        assert sorted(played) == ["Alpha", "Beta", "Gamma"]
        assert not can_go_next(session)
        run(session, "playerctl", "-p", "tunebrix", "next")
        assert playerctl(session, "metadata", "title") == played[-1]
        run(session, "playerctl", "-p", "tunebrix", "loop", "Playlist")
        assert can_go_next(session)
        run(session, "playerctl", "-p", "tunebrix", "next")
        assert wait_for(lambda: playerctl(session, "metadata", "title") != played[-1])
        quit_player(session, player)
    finally:
        if player.poll() is None:
            player.kill()


def test_a_restart_shows_the_kept_queue_file_that_play_starts(session, tmp_path):
    first = tag(make_mp3(tmp_path / "01.mp3", seconds=6.0), "Alpha", "Band")
    second = tag(make_mp3(tmp_path / "02.mp3", seconds=6.0), "Beta", "Band")
    settings = tmp_path / "settings.json"
    player = start_player(session, settings, first, second)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        run(session, "playerctl", "-p", "tunebrix", "next")
        assert wait_for(lambda: playerctl(session, "metadata", "title") == "Beta")
        quit_player(session, player)

        player = start_player(session, settings)
        assert wait_for(lambda: playerctl(session, "status") == "Stopped"), player.poll()
        assert playerctl(session, "metadata", "--format", "{{title}}|{{xesam:url}}") == \
            f"Beta|{second.as_uri()}"
        run(session, "playerctl", "-p", "tunebrix", "play")
        assert wait_for(lambda: playerctl(session, "status") == "Playing")
        assert playerctl(session, "metadata", "title") == "Beta"
        quit_player(session, player)
    finally:
        if player.poll() is None:
            player.kill()


def test_a_screenshot_leaves_the_users_settings_alone(session, tmp_path):
    """Without --settings a screenshot run starts from fresh settings in a
    folder of its own: the user's settings and kept queue stay byte for byte."""
    config = pathlib.Path(session["XDG_CONFIG_HOME"]) / "tunebrix-player"
    kept = make_mp3(tmp_path / "kept.mp3", seconds=1.0)
    player = start_player(session, config / "control-settings.json", kept)
    try:
        assert wait_for(lambda: playerctl(session, "status") == "Playing"), player.poll()
        quit_player(session, player)
    finally:
        if player.poll() is None:
            player.kill()
    before = {path.name: path.read_bytes() for path in config.iterdir()}
    assert "player-queue.ini" in before and "control-settings.json" in before
    other = make_mp3(tmp_path / "other.mp3", seconds=1.0)
    shot = run(session, PLAYER, other, "--screenshot", tmp_path / "shot.png")
    assert shot.returncode == 0, shot.stdout + shot.stderr
    assert (tmp_path / "shot.png").read_bytes().startswith(b"\x89PNG")
    assert {path.name: path.read_bytes() for path in config.iterdir()} == before
