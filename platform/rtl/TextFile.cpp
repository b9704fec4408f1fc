#include "platform/rtl/TextFile.h"
