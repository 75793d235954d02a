#pragma once

// Makes SIGTERM, SIGINT and SIGHUP end the Qt event loop normally, so that a program
// stopped by the system (or by a test) still runs its end-of-work steps.
void QuitOnTerminationSignals();
