#include "internal/kelmo/settings.h"
