#include "platform/rtl/FileNames.h"
