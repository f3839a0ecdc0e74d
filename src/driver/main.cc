// nestanova: classical and robust nested analysis of variance of
// duplicate-sampling experiments. The whole program is one dialogue; see
// README.md.
#include "driver/run_driver.h"

int main() { return nestanova::runNestanova(); }
