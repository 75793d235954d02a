/*
 * Sets certificate checks and the TLS rule on one libcurl handle.
 */
#include "CurlTls.h"

#include <QByteArray>
#include <QtGlobal>

void ApplyTls(CURL *curl, bool required)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl check that the certificate names the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray authorities = qgetenv("SSL_CERT_FILE");
    if (!authorities.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.constData()); // libcurl keeps a copy
    // CURLUSESSL_TRY goes on in clear where the server offers no TLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
}
