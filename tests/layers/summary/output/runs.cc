#include "summary/figures/warnings.h"
#include "summary/run/summary_run.h"
