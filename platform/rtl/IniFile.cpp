#include "platform/rtl/IniFile.h"
