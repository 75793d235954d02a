#pragma once

#include <QtGlobal>

// Ports for the test servers on 127.0.0.1, asked of the system: a socket bound to port 0
// gets a free one, which is read back and released for the server. Tests that run side by
// side never meet on a port.
int FreeLocalPort();

// Whether something accepts connections on 127.0.0.1:`port`.
bool LocalPortAnswers(int port);

// Waits (letting time pass, at most `milliseconds`) until 127.0.0.1:`port` answers.
bool WaitForLocalPort(int port, int milliseconds = 10000);

// Waits (at most `milliseconds`) until the process `pid` itself listens on
// 127.0.0.1:`port`: a server that could not bind its port is never taken for another
// test's server that answers there.
bool WaitUntilProcessListens(qint64 pid, int port, int milliseconds = 10000);
