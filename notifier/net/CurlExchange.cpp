/*
 * Gives each libcurl exchange the basics that the header lists; the progress callback is the hook
 * through which an end request stops a transfer.
 */
#include "CurlExchange.h"

#include "platform/TerminationSignals.h"

namespace {

int abortWhenEnding(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero answer makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return TerminationRequested() ? 1 : 0;
}

} // namespace

void ApplyExchangeBasics(CURL *curl, char *errorBuffer, long connectTimeoutSeconds)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The progress callback is only called while progress is switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenEnding);
    errorBuffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
}
