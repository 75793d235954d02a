#pragma once

#include <QString>

// A talk request for voicer: "<number>.talk" in the installation folder, holding the
// number and CR LF. The name alone carries the request.
void WriteTalkRequest(const QString &installationFolder, const QString &number);
