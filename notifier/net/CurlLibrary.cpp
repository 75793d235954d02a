/*
 * Owns libcurl's global set-up and releases it only after a set-up that succeeded.
 */
#include "CurlLibrary.h"

#include <curl/curl.h>

CurlLibrary::CurlLibrary() : m_ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlLibrary::~CurlLibrary()
{
    if (m_ready)
        curl_global_cleanup();
}
