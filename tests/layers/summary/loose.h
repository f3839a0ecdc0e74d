#include "summary/common/program.h"
