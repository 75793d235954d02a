#pragma once

#include <QtGlobal>

// A port for a test server on 127.0.0.1 that cannot bind port 0 itself: a free one below
// the range the system hands out for port 0 and outgoing connections, chosen at random and
// checked by binding it. Between the choice and the server's own bind, no socket of
// another test can be given it by the system. (A server that binds port 0 itself and says
// which, as pyftpdlib does, needs none of this.)
int FreeLocalPort();

// Whether something accepts connections on 127.0.0.1:`port`.
bool LocalPortAnswers(int port);

// Waits (letting time pass, at most `milliseconds`) until 127.0.0.1:`port` answers.
bool WaitForLocalPort(int port, int milliseconds = 10000);

// Waits (at most `milliseconds`) until the process `pid` itself listens on
// 127.0.0.1:`port`: a server that could not bind its port is never taken for another
// test's server that answers there.
bool WaitUntilProcessListens(qint64 pid, int port, int milliseconds = 10000);
