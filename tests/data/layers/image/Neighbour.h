#include "codegen/GPrint.h"
