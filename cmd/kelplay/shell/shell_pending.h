#pragma once

// The launcher and the settings folders, for the files that still look for them here.

#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/shell/settings_folders.h"
