#pragma once

#include "NotifierContext.h"
#include "RunMode.h"

// Runs the one job of a notifier start.
void RunNotifierJob(const NotifierContext &context, NotifierJob job);

// The approach notices of "sender.tmp" (lines of at least 13 characters holding "@").
// Each line is taken out of the file as soon as it was handled, so that a run that is
// stopped or dies sends again at most the one line it was at; lines appended meanwhile
// stay. The emptied file is deleted. Skipped when the mail server failed in this run.
void SendApproachNotices(const NotifierContext &context);
