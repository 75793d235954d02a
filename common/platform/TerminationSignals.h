#pragma once

// Makes SIGTERM, SIGINT and SIGHUP end the Qt event loop normally, so that a program
// stopped by the system (or by a test) still runs its end-of-work steps.
void QuitOnTerminationSignals();

// Whether the program is ending because of one of those signals: its windows then do
// their end-of-work steps without asking anything (nobody is there to answer).
bool EndingBySignal();

// Set from the signal handler itself, so that work that runs without the event loop (a
// mail exchange, a wait for a lock) sees it at once and stops. Safe to ask from any thread.
bool TerminationRequested();
