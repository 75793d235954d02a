#pragma once

#include "NotifierContext.h"

// The web job: the status page built when due (and turned into the end-of-reception page
// for "-JWEND" and the web test), uploaded in one FTP session that also fetches the news
// and the server settings. The web test shows its message boxes. Answers whether the
// session opened and the page went up.
bool RunWebJob(const NotifierContext &context, WebRun run);
