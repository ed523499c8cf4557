#include "import/tone/Shade.h"
