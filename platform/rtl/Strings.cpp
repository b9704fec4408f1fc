#include "platform/rtl/Strings.h"
