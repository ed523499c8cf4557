#include "import/render/Orientation.h"
