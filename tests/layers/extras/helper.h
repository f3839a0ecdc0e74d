#include "base/real.h"
