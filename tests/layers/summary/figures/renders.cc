#include "summary/model/element_report.h"
#include "summary/output/render.h"
