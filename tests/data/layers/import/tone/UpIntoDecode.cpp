#include "import/decode/Decoder.h"
