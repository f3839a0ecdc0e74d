#include <cstdio>
#include "base/real.h"
#include "textio/record_writer.h"
