#include "import/KeptPicture.h"
