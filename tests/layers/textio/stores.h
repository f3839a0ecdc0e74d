#include "anova/workspace.h"
#include "textio/input_source.h"
