// Where the player's samples go: the sound server, or the sound card when no server answers.
// Mono 16-bit samples; every call returns within its time limit, whatever the other side does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace player {

// The latency the player asks for at first: the time from a change to its sound is this and a
// few milliseconds of the server's.
constexpr uint32_t kLatencyUs = 15000;
// Both ways of playing: the stream is closed after this much silence, a tone's program is checked
// for life this often, and samples are rendered this many at a time.
constexpr uint64_t kCloseAfterUs = 800000;
constexpr uint64_t kWriterCheckUs = 250000;
constexpr size_t kChunk = 4096;

// The sound server. Connect looks for one (false: none answers within the time), Present
// handles what it sent meanwhile (false: it went away).
bool ServerConnect(uint64_t timeoutUs);
bool ServerPresent();
void ServerDisconnect();
// A playback stream at the server's own rate; false when it cannot be had.
bool ServerOpen(uint32_t& rate);
// Waits at most timeoutMs until the stream takes samples; how many (0: none yet), -1 when the
// stream or the server failed.
long ServerWait(int timeoutMs);
// How much the latency grew since the last call (after an underrun); the caller renders that
// much more, so that changes keep their times.
uint32_t ServerTakeAddedLatency();
bool ServerWrite(const int16_t* samples, size_t n);
// Writes n samples at sample `at` of the stream (counted from its first), over what was written
// there before, as long as the server has not played it: the player writes well ahead and writes
// again what a change of the speaker has made wrong.
bool ServerWriteAt(const int16_t* samples, size_t n, uint64_t at);
// Takes in what the server sent meanwhile, without waiting; false when the stream or the server
// failed.
bool ServerService();
// Sends what was written; false when the stream or the server failed.
bool ServerFlush();
void ServerClose();

// The sound card's default device, opened only while there is sound.
bool AlsaAvailable();
bool AlsaOpen(uint32_t& rate);
long AlsaWait(int timeoutMs);
bool AlsaWrite(const int16_t* samples, size_t n);
void AlsaClose();

}  // namespace player
