#pragma once

#include <curl/curl.h>

// The TLS side of every exchange with a mail or web server: the server's certificate and
// name are verified, against the file that SSL_CERT_FILE names when it is set (as OpenSSL
// programs do, for a shop with authorities of its own) or else the system's authorities;
// TLS is required, or used where the server offers it.
void ApplyTls(CURL *curl, bool required);
