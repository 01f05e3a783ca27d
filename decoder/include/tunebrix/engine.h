// The Decoder engine: an MPEG audio player behind flat C functions.
//
// The control loads this library by its full path and binds the functions by
// name. It decodes every MPEG audio stream (MPEG-1, 2 and 2.5, layers I to
// III), plays it on a thread of its own to the sound server's default sink, or
// converts it into a RIFF WAVE file of 16-bit PCM.
//
// Players. The flat functions below work on the default player, one per
// process, created by init() and destroyed by deinit(). Sessions (at the end)
// are players of their own: any number, each with its own file, output, play
// thread and end flag, answering the same calls; they never see each other's
// state, nor the default player's. A player's mode (GetPlayerMode):
//   -1 no player          0 no file           1 file open
//    2 playback ended by itself (end of range, end or break of the stream)
//    3 playing             4 paused
// Without a player every function answers as "no player": GetPlayerMode -1,
// the queries (Seekable, GetLength, GetCurrentPos, GetFrequency, GetBitrate,
// GetLayer, GetStereoMode, GetEndError) -1, the commands (everything else) 0.
//
// Units. Integers are 32-bit signed. Positions and lengths are milliseconds of
// audio; a position lands on the exact sample, position * rate / 1000,
// truncated. Where a rule says "unsigned", a negative value counts as a very
// large one. The length is exact: the decoded sample count with the encoder's
// delay and padding removed, truncated to whole milliseconds.
//
// Paths. ANSI bytes in the system code page (TUNEBRIX_CODEPAGE), either
// Windows-style ("C:\music\a.mp3", mapped through the drive table
// TUNEBRIX_DRIVES) or host paths; "\" and "/" both separate.
//
// Threads. Any thread may call; calls on one player are serialised (each
// session has its own lock, so sessions never wait for each other). Play starts the play
// thread, which alone decodes and writes the output; it ends at the end of the
// range, at Stop, at Close or at deinit, and those three block until it has
// ended. The only memory of the caller's that the play thread touches is the
// low byte of the flag handed to Play.
//
// The end flag. Play keeps the address of the caller's 16-bit flag and writes
// only its low byte (the flag's first byte): 0 at Play, 0 when Stop or Close
// ends playback, 1 when playback ends by itself or fails (also when Play
// cannot open the output). The flag must stay valid until the next Play with
// another address, Close or deinit.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TUNEBRIX_ENGINE_API __attribute__((visibility("default")))

// Creates the player, mode 0. Non-zero on success; 0 when a player exists.
TUNEBRIX_ENGINE_API int32_t init(void);
// Stops playback, closes the file, destroys the player (mode -1). Non-zero
// when there was a player.
TUNEBRIX_ENGINE_API int32_t deinit(void);

// Opens an MPEG audio file; the eight numbers are unused (pass 0). Non-zero:
// mode 1, position 0, play start 0. 0 when the mode is above 1, or the path
// names no regular file, or the file has no MPEG audio frame; the file that
// was open before (mode 1) then stays open.
TUNEBRIX_ENGINE_API int32_t Open(const char* path, int16_t, int32_t, int32_t, int32_t, int32_t,
                                 int32_t, int32_t, int32_t);

// Plays from start_ms to stop_ms (unsigned). The stop: 0 or past the length
// means the end of the file. The start applies only when it is above 0, below
// the stop and below the length; else the previous start stays (0 after Open).
// In modes 1 and 2: answers 0 with the play thread started (mode 3), or
// non-zero when the output cannot be opened (mode 1; the flag reads 1;
// GetEndError tells why). In
// modes 3 and 4: answers 0 and does nothing (the flag's address stays). In
// mode 0: answers non-zero and does nothing.
TUNEBRIX_ENGINE_API int32_t Play(int32_t start_ms, int32_t stop_ms, int16_t* end_flag);

// Modes 2, 3, 4: ends the play thread and waits for it, then mode 1; answers
// non-zero. Modes 0 and 1: answers 0. The position stays where playback was.
TUNEBRIX_ENGINE_API int32_t Stop(void);

// resume 0 in mode 3: mode 4, the sound stops at once. resume 1 in mode 4:
// mode 3. Anything else changes nothing. Answers non-zero once Play has
// started playback at least once in this player's life, else 0.
TUNEBRIX_ENGINE_API int32_t Pause(int32_t resume);

// Stops as Stop does, releases the file, mode 0. Answers non-zero, or 0 in
// mode 0.
TUNEBRIX_ENGINE_API int32_t Close(void);

// In modes 3 and 4, for a position (unsigned) up to the length: playback goes
// on from there (a paused player stays paused) and the answer is non-zero. A
// position past the play range's stop ends playback by itself. Else 0.
TUNEBRIX_ENGINE_API int32_t Seek(int32_t position_ms);

// Non-zero with a file open (a file can always seek); 0 without a file.
TUNEBRIX_ENGINE_API int32_t Seekable(void);

// The length; -1 without a file.
TUNEBRIX_ENGINE_API int32_t GetLength(void);
// The position of what is being heard (net of the sound server's latency), or
// of what was last written to the WAV file; -1 without a file. Just after Play
// or Seek it may lag briefly.
TUNEBRIX_ENGINE_API int32_t GetCurrentPos(void);
// Sampling frequency in hertz; -1 without a file.
TUNEBRIX_ENGINE_API int32_t GetFrequency(void);
// Bits per second: the frame bit rate of a constant-rate stream, the average
// over the file (rounded to whole bits per second) of a variable one; -1
// without a file.
TUNEBRIX_ENGINE_API int32_t GetBitrate(void);
// 1 to 3; -1 without a file.
TUNEBRIX_ENGINE_API int32_t GetLayer(void);
// 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel; -1 without a file.
TUNEBRIX_ENGINE_API int32_t GetStereoMode(void);
// The mode, -1 to 4.
TUNEBRIX_ENGINE_API int32_t GetPlayerMode(void);

// GetEndError's answer when the WAV file of a play would be the MP3 file being
// decoded (the same file under any name or link): outside errno's range.
#define TUNEBRIX_END_SAME_FILE 0x10000

// Why the last play failed. 0 before any play, while a play runs (modes 3 and
// 4), and after a play that reached the end of its range or was ended by
// Stop, Close or deinit. After a play that ended by itself because its output
// failed (mode 2, and still after the Stop that follows): the errno of that
// failure, e.g. ENOSPC or EIO for a WAV file, ECONNRESET when the sound server
// went away; ENOMEM when the play thread itself failed. After a Play that
// could not open its output (answered non-zero): the errno of the failed
// open, e.g. ENOENT, EACCES or ENXIO (a FIFO nobody reads) for a WAV file,
// ECONNREFUSED when no sound server answers, ENAMETOOLONG for a WAV path of
// more than 259 bytes, or TUNEBRIX_END_SAME_FILE. -1 without a player.
TUNEBRIX_ENGINE_API int32_t GetEndError(void);

// Windows thread priority of the play thread, used at each start and at once
// in modes 3 and 4. Linux scheduling of the play thread, relative to the
// process's nice value when the player was created:
//   -15 idle: SCHED_IDLE     -2 lowest: nice +10    -1 below normal: +5
//     0 normal: +0             1 above normal: -5      2 highest: -10
//    15 time critical: -20
// A raise the process may not make is skipped silently. Non-zero for these
// values; any other value is refused (0) and the previous one stays.
TUNEBRIX_ENGINE_API int32_t SetPriority(int32_t windows_thread_priority);

// Output of the next Play: device 0 or 1, the sound server's default sink;
// device 2, a RIFF WAVE file of 16-bit PCM (the stream's frequency and
// channels) at `path`, created or emptied at Play and written as fast as the
// decoder runs; its sizes are right once playback has ended (by itself, Stop,
// Close or deinit), and follow the data about once a second of audio on the
// way, so that a process killed mid-way leaves a valid WAV file of all but its
// last second. A path of more than 259 bytes, or one that cannot be created,
// makes that Play fail; it is never cut short. A path that names the open MP3
// file (directly or through a symbolic or hard link) makes Play fail before
// anything is written (TUNEBRIX_END_SAME_FILE). When a write fails on the way
// (a full disk, an I/O error), playback ends by itself with GetEndError's
// reason, and the file keeps the whole frames that reached the disk under a
// header that counts them, or is removed when it holds no audio. Other devices
// are ignored (0) and the previous output stays. Non-zero when the device is
// taken.
TUNEBRIX_ENGINE_API int32_t SetOutputDevice(int32_t device, const char* path);

// ---- Sessions
//
// A session is a player of its own. Each Session function answers exactly as
// the flat function of the same name does on the default player, for the
// player `session` (SessionOpen takes only the path). A null session answers
// as "no player" does. The list of calls: engine/engine_calls.h in the source
// tree.
typedef struct TunebrixSession TunebrixSession;

// A new player, mode 0; null when it cannot be made (no memory).
TUNEBRIX_ENGINE_API TunebrixSession* SessionCreate(void);
// Stops its playback, closes its file and frees it. The session must not be
// used again; a call on it running on another thread must have returned.
TUNEBRIX_ENGINE_API void SessionDestroy(TunebrixSession* session);

TUNEBRIX_ENGINE_API int32_t SessionOpen(TunebrixSession* session, const char* path);
TUNEBRIX_ENGINE_API int32_t SessionPlay(TunebrixSession* session, int32_t start_ms, int32_t stop_ms,
                                        int16_t* end_flag);
TUNEBRIX_ENGINE_API int32_t SessionStop(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionPause(TunebrixSession* session, int32_t resume);
TUNEBRIX_ENGINE_API int32_t SessionClose(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionSeek(TunebrixSession* session, int32_t position_ms);
TUNEBRIX_ENGINE_API int32_t SessionSeekable(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetLength(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetCurrentPos(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetFrequency(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetBitrate(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetLayer(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetStereoMode(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetPlayerMode(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionGetEndError(TunebrixSession* session);
TUNEBRIX_ENGINE_API int32_t SessionSetPriority(TunebrixSession* session,
                                               int32_t windows_thread_priority);
TUNEBRIX_ENGINE_API int32_t SessionSetOutputDevice(TunebrixSession* session, int32_t device,
                                                   const char* path);

// ---- What only a session offers
//
// The end notice: a file descriptor (an eventfd) that becomes readable when
// something below happens to the session's play, so that its owner learns it
// at once (poll() it with the owner's other descriptors) instead of asking
// GetPlayerMode now and then. SessionTakeNotice tells what happened since the
// last take, as a set of these bits, and drains the descriptor.
#define TUNEBRIX_NOTICE_ENDED 1          // the play reached the end of its range (or queue)
#define TUNEBRIX_NOTICE_STOPPED 2        // Stop, Close or SessionDestroy ended a running play
#define TUNEBRIX_NOTICE_FAILED 4         // the play ended by a failure (see GetEndError)
#define TUNEBRIX_NOTICE_TRACK_CHANGED 8  // a queued file started to be heard
// How many queued files started to be heard, of a take's answer (at most 255).
#define TUNEBRIX_NOTICE_TRACKS(taken) (((taken) >> 8) & 0xff)

// The session's notice descriptor, the same for the session's whole life; it
// belongs to the session (never close it). -1 for a null session.
TUNEBRIX_ENGINE_API int32_t SessionEndNotice(TunebrixSession* session);
// The TUNEBRIX_NOTICE_* bits raised since the last take (0 for none), with
// the count of TUNEBRIX_NOTICE_TRACKS, and the descriptor is no longer readable until the next. -1
// for a null session.
TUNEBRIX_ENGINE_API int32_t SessionTakeNotice(TunebrixSession* session);

// The queue: the MPEG file at `path` (ANSI, as SessionOpen takes it) plays
// whole after the running play's range and the files queued before it; with
// a file open and stopped (mode 1), after the range of the next play. Answers
// 1 when queued; 0 in another mode (no file, or a play that has ended), or
// when the file does not open.
//
// A file of the rate and channel count of the one before follows in the same
// output stream: its first sample right after the last one of that file,
// nothing added or lost (encoder delay and padding removed). On the sound
// server a file of another format plays on in a new stream, once the one
// before has been heard to its end. A WAV output takes only the format it was
// created with: the play ends (by itself, as at the end of its range) before
// a file of another format, and the rest of the queue is dropped.
//
// When a queued file starts to be heard (not when it is decoded, which is
// earlier by the output's latency) it becomes the session's file: length,
// frequency, bitrate, layer, stereo mode and position are its own, position
// counting from its start, a seek seeks in it, and the notice raises
// TUNEBRIX_NOTICE_TRACK_CHANGED. The play ends (mode 2, the flag's byte 1)
// after the last file. Stop, Close, Open and SessionDestroy clear the queue.
TUNEBRIX_ENGINE_API int32_t SessionQueue(TunebrixSession* session, const char* path);

#ifdef __cplusplus
}
#endif
