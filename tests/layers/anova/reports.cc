#include "base/failure.h"
#include "driver/run_driver.h"
#include "local.h"
#include "textio/free_form_reader.h"
