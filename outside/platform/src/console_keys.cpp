#include "platform/console_keys.h"
