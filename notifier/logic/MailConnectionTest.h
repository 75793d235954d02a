#pragma once

#include "NotifierContext.h"

// The mail connection test ("-JSD"): a test mail to the installation's own mailbox, then
// the mailbox listed and emptied; a received test mail fixes DOMAIN of [MAIL INFOMATION].
// Answers whether the test passed.
bool RunMailConnectionTest(const NotifierContext &context);
