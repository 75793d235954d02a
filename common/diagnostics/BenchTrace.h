#pragma once

class QObject;

// Hooks for the measurements of bench/: with RUDODO_TRACE_FILE naming a file, moments of
// interest are appended to it as "<what> <milliseconds of the monotonic clock>" lines, and
// the event loop is watched for stalls. Without it they cost a test of a flag.

// Notes that `what` (one word, or a word and a figure) happened now.
void TraceMark(const char *what);

// Watches the event loop of `owner`'s thread: a tick every few milliseconds; a tick that
// comes more than one frame (16 ms) late is noted as "stall <milliseconds>".
void WatchForStalls(QObject *owner);
