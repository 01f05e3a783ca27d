"""The deployed engine library as the user meets it: a damaged copy is
written again, a directory that cannot be trusted is named with the reason,
--version tells what is in use; and the reasons given when a file does not
open or a search leaves files out."""

import json
import os
import resource
import subprocess

import pytest

from conftest import TUNEBRIX
from media import make_mp3

ENGINE = "Tunebrix.dll"


def deployed(tunebrix, tmp_path):
    """The system directory after a first run has deployed the engine."""
    system = tmp_path / "system"
    assert tunebrix.run("--version").returncode == 0
    return system, (system / ENGINE).read_bytes()


@pytest.mark.parametrize("damage", ["truncated", "empty", "older"])
def test_a_damaged_engine_is_written_again_and_info_works(tunebrix, tmp_path, damage):
    system, image = deployed(tunebrix, tmp_path)
    engine = system / ENGINE
    if damage == "truncated":
        os.truncate(engine, len(image) // 2)
    elif damage == "empty":
        os.truncate(engine, 0)
    else:  # another build of the same size, one byte different
        engine.write_bytes(image[:-1] + bytes([image[-1] ^ 1]))
    mp3 = make_mp3(tmp_path / "a.mp3", seconds=0.5)
    proc = tunebrix.run("info", mp3)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines()[0] == str(mp3)
    assert engine.read_bytes() == image
    assert sorted(p.name for p in system.iterdir()) == [ENGINE]


def test_a_world_writable_directory_is_named_with_the_reason(tunebrix, tmp_path):
    system, _ = deployed(tunebrix, tmp_path)
    system.chmod(0o777)
    proc = tunebrix.run("info", make_mp3(tmp_path / "a.mp3", seconds=0.5))
    assert proc.returncode == 1
    assert (f"22007: Error extracting/loading Tunebrix.dll: {system / ENGINE}; the directory "
            f"{system} is writable by every user, so no library in it is loaded") in proc.stderr


@pytest.mark.skipif(os.geteuid() != 0, reason="giving the directory to another user needs root")
def test_a_damaged_copy_in_a_directory_of_another_user_is_refused(tunebrix, tmp_path):
    system, _ = deployed(tunebrix, tmp_path)
    os.truncate(system / ENGINE, 1000)
    system.chmod(0o555)
    os.chown(system, 65534, 65534)
    proc = tunebrix.run("info", make_mp3(tmp_path / "a.mp3", seconds=0.5))
    assert proc.returncode == 1
    assert f"Tunebrix.dll: {system / ENGINE}; the directory {system} belongs to another user" \
        in proc.stderr
    assert (system / ENGINE).stat().st_size == 1000


def test_version_names_the_engine_in_use(tunebrix, tmp_path):
    proc = tunebrix.run("--version")
    assert proc.returncode == 0, proc.stderr
    command, control, engine = proc.stdout.splitlines()
    assert command.startswith("tunebrix ") and control.startswith("control ")
    version = control.split()[1]
    assert command.split()[1] == ".".join(version.split(".")[:3])
    assert engine == f"engine {version} {tmp_path / 'system' / ENGINE}"

    (tmp_path / "system").chmod(0o777)
    refused = tunebrix.run("--version")
    assert refused.returncode == 1
    assert refused.stdout.splitlines()[2] == "engine not loaded"
    assert "is writable by every user" in refused.stderr


def test_too_many_open_files_is_said(tunebrix, tmp_path):
    """With a limit of open files low enough the file cannot be opened after the
    control was made; whichever limit that is, the reason must say so."""
    if "ASAN_OPTIONS" in os.environ:
        # The sanitizer's runtime takes descriptors of its own, and leaves no
        # limit at which the control is made but the file cannot be opened.
        pytest.skip("the address sanitizer's runtime uses the descriptors this test counts")
    mp3 = make_mp3(tmp_path / "a.mp3", seconds=0.5)
    opened_too_few = 0
    for limit in range(4, 40):
        proc = tunebrix.run(
            "info", mp3,
            preexec_fn=lambda n=limit: resource.setrlimit(resource.RLIMIT_NOFILE, (n, n)))
        if proc.returncode == 0:
            break
        if "22001" in proc.stderr:
            opened_too_few += 1
            assert "too many files are open (Too many open files)" in proc.stderr, proc.stderr
            assert "no MPEG audio" not in proc.stderr
    assert opened_too_few > 0, "no limit let the control be made but not the file be opened"


def long_directory(tmp_path, length):
    """A directory below tmp_path whose path is `length` characters long."""
    parts, path = [], str(tmp_path)
    while len(path) < length:
        part = "d" * min(50, length - len(path) - 1)
        path += "/" + part
        parts.append(part)
    directory = tmp_path.joinpath(*parts)
    directory.mkdir(parents=True)
    assert len(str(directory)) == length
    return directory


def test_reasons_a_valid_mp3_does_not_open(tunebrix, tmp_path):
    source = make_mp3(tmp_path / "a.mp3", seconds=0.5)
    deep = long_directory(tmp_path, 260)
    long_path = deep / "long.mp3"
    long_path.write_bytes(source.read_bytes())
    foreign = tmp_path / "\u65e5\u672c.mp3"
    foreign.write_bytes(source.read_bytes())
    cases = [
        (long_path, {}, f"the path is {len(str(long_path))} characters long; the control "
                        "reaches files by paths of at most 259"),
        (foreign, {"TUNEBRIX_CODEPAGE": "1252"},
         "the name holds characters that the ANSI code page 1252 cannot represent"),
    ]
    for path, env, reason in cases:
        proc = subprocess.run([TUNEBRIX, "info", str(path)], capture_output=True,
                              text=True, cwd=tunebrix.cwd, env=dict(tunebrix.env, **env))
        assert proc.returncode == 1
        assert f"22001: Invalid MP3 file: {path}; {reason}" in proc.stderr
        assert "no MPEG audio" not in proc.stderr


def test_find_counts_the_files_it_leaves_out(tunebrix, tmp_path):
    source = make_mp3(tmp_path / "source.mp3", seconds=0.5).read_bytes()
    music = tmp_path / "music"
    music.mkdir()
    (music / "near.mp3").write_bytes(source)
    deep = long_directory(music, 257)  # its search pattern, "dir\*.*", is 261 long
    for name in ("one.mp3", "two.MP3", "notes.txt"):
        (deep / name).write_bytes(source)

    text = tunebrix.run("find", music)
    assert text.returncode == 0, text.stderr
    assert text.stdout.splitlines() == [str(music / "near.mp3")]
    assert ("2 MP3 files were left out: their paths are 260 characters or more, longer than "
            "the control reaches") in text.stderr

    machine = tunebrix.run("find", "--json", music)
    listing = json.loads(machine.stdout)
    assert listing["files"] == [str(music / "near.mp3")]
    assert listing["left_out"] == {
        "count": 2,
        "reason": "their paths are 260 characters or more, longer than the control reaches"}
