#pragma once

#include "NotifierContext.h"
#include "RunMode.h"

// Runs the one job of a notifier start.
void RunNotifierJob(const NotifierContext &context, NotifierJob job);

// The approach notices of "sender.tmp" (lines of at least 13 characters holding "@"),
// then the file is deleted. Skipped when the mail server failed in this run.
void SendApproachNotices(const NotifierContext &context);
