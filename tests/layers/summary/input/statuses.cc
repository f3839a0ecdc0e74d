#include "summary/common/exit_status.h"
#include "summary/command/command.h"
