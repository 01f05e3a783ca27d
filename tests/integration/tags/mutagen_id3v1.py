"""Prints, as one JSON object, the frames mutagen reads from an MP3 file's tag.

Used by the tag interop tests: an independent reader of what the control writes.
"""
import json
import sys

import mutagen.mp3

audio = mutagen.mp3.MP3(sys.argv[1])
frames = {key: str(frame) for key, frame in (audio.tags or {}).items()}
json.dump(frames, sys.stdout, ensure_ascii=False)
