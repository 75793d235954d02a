#pragma once

#include <QString>
#include <QStringList>

// A talk request for voicer: "<number>.talk" in the installation folder, holding the
// number and CR LF. The name alone carries the request.
// Ticket numbers are three digits; anything else (a host's "../x", a blank inside) never
// becomes a file name, and false is answered. A link in the request's place is replaced,
// never followed.
bool WriteTalkRequest(const QString &installationFolder, const QString &number);

// Calls that are stored in the list are announced: a talk request for each number when
// the voice is on ("TALK SELECT"), and "CALL SOUND" set, so that the display's next pass
// starts voicer or plays the chime.
void AnnounceStoredCalls(const QString &installationFolder, const QStringList &numbers);
