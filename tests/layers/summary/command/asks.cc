#include "anova/anova.h"
  #  include "driver/failure_report.h"
