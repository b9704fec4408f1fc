#include "platform/rtl/Win1252.h"
