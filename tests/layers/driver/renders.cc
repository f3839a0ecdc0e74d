#include "summary/render.h"
