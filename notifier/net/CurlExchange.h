#pragma once

#include <curl/curl.h>

// What every exchange with a mail or web server is set up with: libcurl raises no signals
// (the program's own handlers stay in charge), a signal that asks the program to end aborts
// the exchange under way (libcurl asks often, also while a server is silent), libcurl's own
// words for a failure go to `errorBuffer` (CURL_ERROR_SIZE bytes), and connecting is bounded.
void ApplyExchangeBasics(CURL *curl, char *errorBuffer, long connectTimeoutSeconds);
